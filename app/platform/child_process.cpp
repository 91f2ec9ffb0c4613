#include "app/platform/child_process.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include "app/platform/valid_utf8.h"
#include "app/runtime/gio_async.h"
#include "app/runtime/timer.h"

namespace app {
namespace {

constexpr gsize kReadChunk = 8192;

void keepTail(std::string& kept, std::size_t limit, const char* data, std::size_t size) {
  if (limit == 0) return;
  kept.append(data, size);
  if (kept.size() > limit) kept.erase(0, kept.size() - limit);
}

// Runs in the child between fork and exec: the kernel kills it when the app
// dies, however it dies, so no child (the core above all, which holds the
// proxy's ports) outlives it. The app may already have died before prctl
// took effect; then the child is another process's by now and ends itself.
void dieWithParent(gpointer parent) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != static_cast<pid_t>(GPOINTER_TO_INT(parent))) _exit(127);
}

}  // namespace

std::shared_ptr<ChildProcess> ChildProcess::start(const std::vector<std::string>& argv,
                                                  ChildCapture capture) {
  if (argv.empty()) throw std::runtime_error("no program to start");
  std::vector<const gchar*> args;
  for (const std::string& arg : argv) args.push_back(arg.c_str());
  args.push_back(nullptr);

  GError* rawError = nullptr;
  GSubprocessLauncher* launcher = g_subprocess_launcher_new(static_cast<GSubprocessFlags>(
      G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE));
  g_subprocess_launcher_set_child_setup(launcher, &dieWithParent, GINT_TO_POINTER(getpid()), nullptr);
  GSubprocess* process = g_subprocess_launcher_spawnv(launcher, args.data(), &rawError);
  g_object_unref(launcher);
  if (!process) {
    const ErrorPtr error(rawError);
    throw std::runtime_error(error ? error->message : "cannot start " + argv.front());
  }
  std::shared_ptr<ChildProcess> self(new ChildProcess());
  self->process_ = process;
  self->output_.limit = capture.standardOutput;
  self->error_.limit = capture.standardError;

  // The wait and both readers hold the object until the exit is complete.
  g_subprocess_wait_async(process, nullptr, &ChildProcess::exitArrived,
                          new std::shared_ptr<ChildProcess>(self));
  detach(drain(self, g_subprocess_get_stdout_pipe(process), &self->output_));
  detach(drain(self, g_subprocess_get_stderr_pipe(process), &self->error_));
  return self;
}

ChildProcess::~ChildProcess() {
  if (process_) g_object_unref(process_);
}

Task<void> ChildProcess::drain(std::shared_ptr<ChildProcess> self, GInputStream* stream,
                               Kept* kept) {
  while (true) {
    auto start = [stream](GAsyncReadyCallback done, gpointer data) {
      g_input_stream_read_bytes_async(stream, kReadChunk, G_PRIORITY_DEFAULT, nullptr, done, data);
    };
    auto pending = gioAsync(start);
    const AsyncResultPtr result = co_await pending;
    GBytes* bytes = g_input_stream_read_bytes_finish(stream, result.get(), nullptr);
    gsize size = 0;
    const auto* data = bytes ? static_cast<const char*>(g_bytes_get_data(bytes, &size)) : nullptr;
    if (size > 0) keepTail(kept->bytes, kept->limit, data, size);
    if (bytes) g_bytes_unref(bytes);
    if (size == 0) break;  // end of stream or a read error
  }
  self->pipeClosed();
}

void ChildProcess::exitArrived(GObject*, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<std::shared_ptr<ChildProcess>> holder(
      static_cast<std::shared_ptr<ChildProcess>*>(data));
  ChildProcess& self = **holder;
  g_subprocess_wait_finish(self.process_, result, nullptr);
  if (g_subprocess_get_if_exited(self.process_)) {
    self.exitCode_ = g_subprocess_get_exit_status(self.process_);
  } else if (g_subprocess_get_if_signaled(self.process_)) {
    self.exitCode_ = -g_subprocess_get_term_sig(self.process_);
  }
  self.exitKnown_ = true;
  self.settleIfExited();
}

void ChildProcess::pipeClosed() {
  ++pipesClosed_;
  settleIfExited();
}

void ChildProcess::settleIfExited() {
  if (!exited()) return;
  // A waiter or the callback may drop the last other reference.
  auto keep = shared_from_this();
  for (Deferred<bool>& waiter : std::exchange(exitWaiters_, {})) waiter.resolve(true);
  if (auto callback = std::exchange(onExit_, nullptr)) callback();
}

Task<bool> ChildProcess::waitForExit(std::optional<Clock::Duration> limit) {
  if (exited()) co_return true;
  auto self = shared_from_this();
  Deferred<bool> outcome;
  exitWaiters_.push_back(outcome);
  Timer deadline;
  if (limit) deadline.start(*limit, [outcome]() mutable { outcome.resolve(false); });
  const bool exitedInTime = co_await outcome;
  co_return exitedInTime;
}

std::string ChildProcess::standardOutput() const {
  return validUtf8(output_.bytes);
}

std::string ChildProcess::standardError() const {
  return validUtf8(error_.bytes);
}

int ChildProcess::pid() const {
  if (exitKnown_) return 0;
  const gchar* id = g_subprocess_get_identifier(process_);
  return id != nullptr ? std::atoi(id) : 0;
}

void ChildProcess::sendSignal(int signal) {
  if (!exitKnown_) g_subprocess_send_signal(process_, signal);
}

}  // namespace app
