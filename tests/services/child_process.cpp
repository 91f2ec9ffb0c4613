/*
 * Runs a program to its end with the given text on its standard input, and returns its output, its
 * error text and, if it exited by itself, its exit status.
 */
#include "tests/services/child_process.h"

#include <gio/gio.h>

namespace test_services {
namespace {

// Takes over the caller's reference and releases it; null gives an empty string. Copying by size
// keeps zero bytes.
std::string takeBytes(GBytes* bytes) {
  if (bytes == nullptr) return {};
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string text(data == nullptr ? "" : std::string(data, size));
  g_bytes_unref(bytes);
  return text;
}

}  // namespace

std::optional<ChildResult> runChild(const std::vector<std::string>& argv,
                                    const std::string& input) {
  std::vector<const char*> args;
  for (const std::string& arg : argv) args.push_back(arg.c_str());
  // The argument array must end with a null pointer.
  args.push_back(nullptr);

  GError* error = nullptr;
  GSubprocess* child = g_subprocess_newv(
      args.data(),
      static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                    G_SUBPROCESS_FLAGS_STDERR_PIPE),
      &error);
  if (child == nullptr) {
    g_clear_error(&error);
    return std::nullopt;
  }
  GBytes* stdinBytes = g_bytes_new(input.data(), input.size());
  GBytes* out = nullptr;
  GBytes* err = nullptr;
  // Feeds the input and drains both outputs together, so a full pipe cannot block either side.
  const gboolean communicated =
      g_subprocess_communicate(child, stdinBytes, nullptr, &out, &err, &error);
  g_bytes_unref(stdinBytes);
  ChildResult result;
  result.out = takeBytes(out);
  result.err = takeBytes(err);
  if (!communicated) {
    result.err += error->message;
    g_clear_error(&error);
    // Without this the wait below could hang on a child still running.
    g_subprocess_force_exit(child);
  }
  g_subprocess_wait(child, nullptr, nullptr);
  // A child ended by a signal has no exit status, so the field keeps its initial value.
  if (g_subprocess_get_if_exited(child)) {
    result.exitStatus = g_subprocess_get_exit_status(child);
  }
  g_object_unref(child);
  return result;
}

}  // namespace test_services
