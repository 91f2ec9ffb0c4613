#include "app/platform/command.h"

#include <csignal>
#include <stdexcept>

#include "app/platform/child_process.h"
#include "app/runtime/glib_ptr.h"

namespace app {

Task<CommandResult> runCommand(std::vector<std::string> argv, GCancellable* cancellable) {
  const std::shared_ptr<ChildProcess> process = ChildProcess::start(argv);
  // Held here: the caller's cancellable may go with the caller.
  const GObjectPtr<GCancellable> held(cancellable ? G_CANCELLABLE(g_object_ref(cancellable)) : nullptr);
  // A cancelled caller must not leave the program (an authorisation prompt)
  // on screen: it is ended, and its exit completes the wait below.
  const gulong ending =
      cancellable ? g_cancellable_connect(cancellable, G_CALLBACK(+[](GCancellable*, gpointer child) {
                                            static_cast<ChildProcess*>(child)->sendSignal(SIGKILL);
                                          }),
                                          process.get(), nullptr)
                  : 0;
  Task<bool> exiting = process->waitForExit();
  co_await exiting;
  if (cancellable) {
    g_cancellable_disconnect(cancellable, ending);
    if (g_cancellable_is_cancelled(cancellable)) throw std::runtime_error(argv.front() + " was cancelled");
  }
  co_return CommandResult{process->exitCode(), process->standardOutput(), process->standardError()};
}

}  // namespace app
