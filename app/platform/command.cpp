#include "app/platform/command.h"

#include <gio/gio.h>

#include <memory>
#include <stdexcept>

#include "app/runtime/gio_async.h"

namespace app {
namespace {

std::string validUtf8(const char* bytes, gsize length) {
  if (!bytes) return {};
  gchar* text = g_utf8_make_valid(bytes, static_cast<gssize>(length));
  std::string result(text);
  g_free(text);
  return result;
}

std::string takeBytes(GBytes* bytes) {
  if (!bytes) return {};
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string text = data ? std::string(data, size) : std::string();
  g_bytes_unref(bytes);
  return text;
}

}  // namespace

Task<CommandResult> runCommand(std::vector<std::string> argv, GCancellable* cancellable) {
  std::vector<const gchar*> args;
  for (const std::string& arg : argv) args.push_back(arg.c_str());
  args.push_back(nullptr);

  GError* error = nullptr;
  std::unique_ptr<GSubprocess, GObjectUnref> process(g_subprocess_newv(
      args.data(),
      static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE),
      &error));
  if (!process) {
    const std::string message = error ? error->message : "cannot start " + argv.front();
    g_clear_error(&error);
    throw std::runtime_error(message);
  }

  GSubprocess* raw = process.get();
  // Held here: the caller's cancellable may go with the caller.
  const std::unique_ptr<GCancellable, GObjectUnref> held(
      cancellable ? G_CANCELLABLE(g_object_ref(cancellable)) : nullptr);
  // A cancelled caller must not leave the program (an authorisation prompt)
  // on screen: it is ended, and the pipes' end completes the wait below.
  const gulong ending =
      cancellable ? g_cancellable_connect(cancellable, G_CALLBACK(+[](GCancellable*, gpointer child) {
                                            g_subprocess_force_exit(static_cast<GSubprocess*>(child));
                                          }),
                                          raw, nullptr)
                  : 0;
  // Reads both pipes to their end and waits for the exit, so a chatty program
  // never stalls on a full pipe.
  auto start = [raw](GAsyncReadyCallback done, gpointer data) {
    g_subprocess_communicate_async(raw, nullptr, nullptr, done, data);
  };
  auto pending = gioAsync(start);
  const AsyncResultPtr result = co_await pending;
  if (cancellable) g_cancellable_disconnect(cancellable, ending);
  if (cancellable && g_cancellable_is_cancelled(cancellable)) {
    throw std::runtime_error(argv.front() + " was cancelled");
  }
  GBytes* out = nullptr;
  GBytes* err = nullptr;
  if (!g_subprocess_communicate_finish(raw, result.get(), &out, &err, &error)) {
    const std::string message = error->message;
    g_clear_error(&error);
    throw std::runtime_error(message);
  }
  CommandResult outcome;
  const std::string outText = takeBytes(out);
  const std::string errText = takeBytes(err);
  outcome.standardOutput = validUtf8(outText.data(), outText.size());
  outcome.standardError = validUtf8(errText.data(), errText.size());
  outcome.exitCode = g_subprocess_get_if_exited(raw) ? g_subprocess_get_exit_status(raw) : -1;
  co_return outcome;
}

}  // namespace app
