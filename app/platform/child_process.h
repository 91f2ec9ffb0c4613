#pragma once
// A child process on the main loop. It starts from an argv (no shell, standard
// input reading nothing), both output pipes are read to their end as data
// comes, so a chatty child never stalls on a full pipe, and what is kept of
// them is bounded by a ChildCapture. Its exit is awaited with an optional
// limit on the app's Clock.
//
// The process counts as exited only once its exit status and both pipes' ends
// have arrived, so whatever it wrote last is in its output by then.
//
// Exit codes, one convention for every child: the status it passed to exit()
// (0 to 255) when it ended on its own; minus the signal's number when a signal
// ended it (-9 for SIGKILL); kRunning until it has exited.
#include <gio/gio.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/runtime/clock.h"
#include "app/runtime/deferred.h"
#include "app/runtime/task.h"

namespace app {

// Bytes kept of each output stream: 0 reads and drops it, kKeepAll keeps it
// whole, any other number keeps that many of its last bytes.
struct ChildCapture {
  static constexpr std::size_t kKeepAll = SIZE_MAX;
  std::size_t standardOutput = kKeepAll;
  std::size_t standardError = kKeepAll;
};

class ChildProcess : public std::enable_shared_from_this<ChildProcess> {
 public:
  // No exit status or signal number can take this value (-1 is SIGHUP's).
  static constexpr int kRunning = INT_MIN;

  // Starts argv[0], looked up on PATH. Raises std::runtime_error when it
  // cannot be started. The object lives on until the child has exited, even
  // when the caller lets it go.
  static std::shared_ptr<ChildProcess> start(const std::vector<std::string>& argv,
                                             ChildCapture capture = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // True once it has exited; false when `limit` passed first (the child then
  // still runs). No limit: waits as long as the child runs.
  Task<bool> waitForExit(std::optional<Clock::Duration> limit = std::nullopt);
  // Does nothing once the exit status is in.
  void sendSignal(int signal);

  bool exited() const { return exitKnown_ && pipesClosed_ == 2; }
  // The process id; 0 once its exit status is in (the id may be reused then).
  int pid() const;
  int exitCode() const { return exited() ? exitCode_ : kRunning; }
  // What is kept of each stream so far, as UTF-8 (invalid bytes replaced).
  std::string standardOutput() const;
  std::string standardError() const;
  // Runs once, when the process has exited.
  void onExit(std::function<void()> callback) { onExit_ = std::move(callback); }

 private:
  struct Kept {
    std::size_t limit = 0;
    std::string bytes;
  };

  ChildProcess() = default;
  static Task<void> drain(std::shared_ptr<ChildProcess> self, GInputStream* stream, Kept* kept);
  static void exitArrived(GObject* source, GAsyncResult* result, gpointer data);
  void pipeClosed();
  void settleIfExited();

  GSubprocess* process_ = nullptr;
  Kept output_;
  Kept error_;
  bool exitKnown_ = false;
  int pipesClosed_ = 0;
  int exitCode_ = kRunning;
  std::vector<Deferred<bool>> exitWaiters_;
  std::function<void()> onExit_;
};

}  // namespace app
