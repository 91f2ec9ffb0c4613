#pragma once
// Replaces a file's contents off the main loop, crash-safely.
//
// Each write goes to a temporary file in the same folder, is synced, and is
// renamed over the target (g_file_set_contents_full, CONSISTENT), so readers
// and crashes see the old or the new contents, never a mix, also for the
// very first write. The blocking work runs on a worker thread. Writes asked
// for while one is running are gathered: only the latest contents follow.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/runtime/deferred.h"
#include "app/runtime/task.h"

namespace app {

class BackgroundFileWriter : public std::enable_shared_from_this<BackgroundFileWriter> {
 public:
  // The file is readable by its owner only.
  static std::shared_ptr<BackgroundFileWriter> create(std::string path);

  void write(std::string contents);
  // Ends when the latest contents are on disk or their write failed (failures
  // are logged with the path).
  Task<void> flush();
  // Whether the latest write that ended failed.
  bool lastWriteFailed() const { return lastWriteFailed_; }

 private:
  explicit BackgroundFileWriter(std::string path) : path_(std::move(path)) {}
  // Writes `contents`, then whatever came meanwhile, until nothing is left.
  Task<void> writeAll(std::string contents);

  std::string path_;
  bool writing_ = false;
  bool lastWriteFailed_ = false;
  std::optional<std::string> next_;
  std::vector<Deferred<>> flushes_;
};

}  // namespace app
