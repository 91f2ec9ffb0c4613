#pragma once
// Running a short helper program ("chmod", "pgrep", "pkexec", "ps") and
// collecting its outcome, without blocking the main loop.
#include <gio/gio.h>

#include <string>
#include <vector>

#include "app/runtime/task.h"

namespace app {

struct CommandResult {
  int exitCode = 0;            // as ChildProcess::exitCode(): the status, or minus the signal
  std::string standardOutput;  // both decoded as UTF-8, invalid bytes replaced
  std::string standardError;
};

// Runs argv[0] (looked up on PATH) with the other arguments as they are: no
// shell is involved, so nothing in an argument is interpreted. Standard input
// reads nothing. Raises std::runtime_error when the program cannot be started.
// Cancelling `cancellable` ends the program (its caller went away) and raises
// std::runtime_error once it has exited.
Task<CommandResult> runCommand(std::vector<std::string> argv, GCancellable* cancellable = nullptr);

}  // namespace app
