#pragma once
// One run of the core program as a child process: standard output drained
// and dropped, standard error kept (its tail), the exit watched. The process
// counts as exited only once its exit status and both pipes' ends are in.
#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/runtime/clock.h"
#include "app/runtime/deferred.h"
#include "app/runtime/task.h"

namespace app {

class CoreProcess : public std::enable_shared_from_this<CoreProcess> {
 public:
  // Exit code of a process that has not exited.
  static constexpr int kRunning = -1;

  // Starts `argv` with no working directory or environment of its own.
  // Raises std::runtime_error when it cannot be started, and "stdio is not
  // connected" when its pipes are missing.
  static std::shared_ptr<CoreProcess> start(const std::vector<std::string>& argv);
  ~CoreProcess();
  CoreProcess(const CoreProcess&) = delete;
  CoreProcess& operator=(const CoreProcess&) = delete;

  // True when it exited within `limit`.
  Task<bool> waitForExit(Clock::Duration limit);
  void sendSignal(int signal);

  bool exited() const { return exitKnown_ && pipesClosed_ == 2; }
  // The exit status, or minus the signal that ended it; kRunning until exited.
  int exitCode() const { return exited() ? exitCode_ : kRunning; }
  // Standard error so far, decoded as UTF-8 (only its last 64 KiB: the core
  // may log for days, and only the last lines explain a failure).
  std::string standardError() const;
  // Runs once, when the process has exited.
  void onExit(std::function<void()> callback) { onExit_ = std::move(callback); }

 private:
  CoreProcess() = default;
  static Task<void> drain(std::shared_ptr<CoreProcess> self, GInputStream* stream, bool keep);
  static void exitArrived(GObject* source, GAsyncResult* result, gpointer data);
  void pipeClosed();
  void settleIfExited();

  GSubprocess* process_ = nullptr;
  std::string standardError_;
  bool exitKnown_ = false;
  int pipesClosed_ = 0;
  int exitCode_ = kRunning;
  std::vector<Deferred<bool>> exitWaiters_;
  std::function<void()> onExit_;
};

}  // namespace app
