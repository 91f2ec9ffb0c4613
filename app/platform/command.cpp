#include "app/platform/command.h"

#include "app/platform/child_process.h"

namespace app {

Task<CommandResult> runCommand(std::vector<std::string> argv) {
  const std::shared_ptr<ChildProcess> process = ChildProcess::start(argv);
  Task<bool> exiting = process->waitForExit();
  co_await exiting;
  co_return CommandResult{process->exitCode(), process->standardOutput(), process->standardError()};
}

}  // namespace app
