#pragma once
// Whole-file reads and writes through GIO's asynchronous calls, so large
// files (the core program) never stall the main loop.
#include <cstdint>
#include <optional>
#include <string>

#include "app/runtime/task.h"

namespace app {

enum class FileMode {
  standard,     // as the umask allows
  ownerOnly,    // 0600 for a new file: it holds credentials
};

// Raises std::runtime_error with GIO's message when the file cannot be read.
Task<std::string> readWholeFile(std::string path);
// Replaces the file's contents (written to a temporary file and renamed, so
// a reader never sees half of it); flushed before it returns.
Task<void> writeWholeFile(std::string path, std::string contents,
                          FileMode mode = FileMode::standard);

bool fileExists(const std::string& path);
// None when the file does not exist or cannot be examined.
std::optional<std::int64_t> fileLength(const std::string& path);

}  // namespace app
