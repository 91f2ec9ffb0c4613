/*
 * Starts a child process and waits for three events that may come in any order: its exit status,
 * the end of standard output and the end of standard error. All three lead to settleIfExited,
 * which lets only the last one through and then wakes the waiters and runs the exit callback. The
 * pending GIO operations hold shared pointers to the object, so it lives until they finish even if
 * the caller drops it. Their results arrive through the GLib main loop, which has to be running.
 */
#include "app/services/singbox/core_process.h"

#include <stdexcept>

#include "app/runtime/gio_async.h"
#include "app/runtime/timer.h"

namespace app {
namespace {

constexpr std::size_t kKeptErrorBytes = 64 * 1024;
constexpr gsize kReadChunk = 8192;

}  // namespace

std::shared_ptr<CoreProcess> CoreProcess::start(const std::vector<std::string>& argv) {
  // These pointers borrow the characters of argv, and the closing null marks the end of the array
  // for GLib.
  std::vector<const gchar*> args;
  for (const std::string& arg : argv) args.push_back(arg.c_str());
  args.push_back(nullptr);

  GError* error = nullptr;
  GSubprocess* process = g_subprocess_newv(
      args.data(),
      static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE),
      &error);
  if (!process) {
    const std::string message = error ? error->message : "cannot start the core";
    g_clear_error(&error);
    throw std::runtime_error(message);
  }
  // The constructor is private, so make_shared cannot be used. Once process_ is set, the
  // destructor releases the subprocess, also when the pipe check below throws.
  std::shared_ptr<CoreProcess> self(new CoreProcess());
  self->process_ = process;
  GInputStream* out = g_subprocess_get_stdout_pipe(process);
  GInputStream* err = g_subprocess_get_stderr_pipe(process);
  if (!out || !err) throw std::runtime_error("stdio is not connected");

  // A C callback can carry only a plain pointer, so a shared pointer on the heap keeps the object
  // alive until exitArrived takes it over and frees it.
  g_subprocess_wait_async(process, nullptr, &CoreProcess::exitArrived,
                          new std::shared_ptr<CoreProcess>(self));
  // Standard output is read although nothing keeps it: a full pipe would block the child on its
  // next write.
  detach(drain(self, out, false));
  detach(drain(self, err, true));
  return self;
}

CoreProcess::~CoreProcess() {
  if (process_) g_object_unref(process_);
}

Task<void> CoreProcess::drain(std::shared_ptr<CoreProcess> self, GInputStream* stream, bool keep) {
  while (true) {
    auto start = [stream](GAsyncReadyCallback done, gpointer data) {
      g_input_stream_read_bytes_async(stream, kReadChunk, G_PRIORITY_DEFAULT, nullptr, done, data);
    };
    auto pending = gioAsync(start);
    const AsyncResultPtr result = co_await pending;
    GBytes* bytes = g_input_stream_read_bytes_finish(stream, result.get(), nullptr);
    gsize size = 0;
    const auto* data = bytes ? static_cast<const char*>(g_bytes_get_data(bytes, &size)) : nullptr;
    if (size > 0 && keep) {
      self->standardError_.append(data, size);
      if (self->standardError_.size() > kKeptErrorBytes) {
        // Cuts from the front to keep the newest bytes: 65,630 bytes lose their first 94 and leave
        // 65,536. The cut may split a UTF-8 character, which standardError repairs when it
        // decodes.
        self->standardError_.erase(0, self->standardError_.size() - kKeptErrorBytes);
      }
    }
    if (bytes) g_bytes_unref(bytes);
    if (size == 0) break;  // end of stream or a read error
  }
  self->pipeClosed();
}

void CoreProcess::exitArrived(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<CoreProcess>> holder(static_cast<std::shared_ptr<CoreProcess>*>(data));
  CoreProcess& self = **holder;
  g_subprocess_wait_finish(self.process_, result, nullptr);
  // GLib allows the exit status to be asked only after a normal exit and the signal only after a
  // signalled one. An end by signal 9 is stored as -9.
  if (g_subprocess_get_if_exited(self.process_)) {
    self.exitCode_ = g_subprocess_get_exit_status(self.process_);
  } else if (g_subprocess_get_if_signaled(self.process_)) {
    self.exitCode_ = -g_subprocess_get_term_sig(self.process_);
  }
  self.exitKnown_ = true;
  self.settleIfExited();
}

void CoreProcess::pipeClosed() {
  ++pipesClosed_;
  settleIfExited();
}

void CoreProcess::settleIfExited() {
  if (!exited()) return;
  // A waiter or the callback may drop the last outside reference, so the object holds itself until
  // both steps are done.
  auto keep = shared_from_this();
  // The list is emptied before anyone is woken, so code that runs from here cannot change the
  // vector being walked. The callback is taken out the same way, and one set after this point is
  // not called.
  for (Deferred<bool>& waiter : std::exchange(exitWaiters_, {})) waiter.resolve(true);
  if (auto callback = std::exchange(onExit_, nullptr)) callback();
}

Task<bool> CoreProcess::waitForExit(Clock::Duration limit) {
  if (exited()) co_return true;
  // Keeps the object alive while this coroutine is suspended.
  auto self = shared_from_this();
  Deferred<bool> outcome;
  // The exit and the deadline resolve copies of the same outcome, and the first to come decides
  // the answer. After a timeout the copy stays in the list and is resolved again at the exit, so
  // the code relies on a second resolve having no effect.
  exitWaiters_.push_back(outcome);
  Timer deadline;
  deadline.start(limit, [outcome]() mutable { outcome.resolve(false); });
  co_return co_await outcome;
}

std::string CoreProcess::standardError() const {
  gchar* text = g_utf8_make_valid(standardError_.data(), static_cast<gssize>(standardError_.size()));
  std::string result(text);
  g_free(text);
  return result;
}

void CoreProcess::sendSignal(int signal) {
  // Checks exitKnown_ and not exited(): once the status is in, there is no process left to signal,
  // even if a pipe is still open.
  if (!exitKnown_) g_subprocess_send_signal(process_, signal);
}

}  // namespace app
