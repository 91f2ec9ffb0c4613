/*
 * Wraps GIO's load and replace calls as coroutines: each starts the operation, suspends, then
 * collects the outcome with the matching finish call and throws if it failed. The two queries at
 * the end are plain synchronous calls that report failure through their return value.
 */
#include "app/platform/file_io.h"

#include <gio/gio.h>
#include <glib/gstdio.h>

#include <memory>
#include <stdexcept>

#include "app/runtime/gio_async.h"

namespace app {
namespace {

// Takes over the error: the message is copied before the GError is freed, and `fallback` serves
// when none was set.
[[noreturn]] void raise(GError* error, const std::string& fallback) {
  const std::string message = error ? error->message : fallback;
  g_clear_error(&error);
  throw std::runtime_error(message);
}

}  // namespace

Task<std::string> readWholeFile(std::string path) {
  std::unique_ptr<GFile, GObjectUnref> file(g_file_new_for_path(path.c_str()));
  GFile* raw = file.get();
  auto start = [raw](GAsyncReadyCallback done, gpointer data) {
    g_file_load_contents_async(raw, nullptr, done, data);
  };
  auto pending = gioAsync(start);
  const AsyncResultPtr result = co_await pending;
  gchar* contents = nullptr;
  gsize length = 0;
  GError* error = nullptr;
  if (!g_file_load_contents_finish(raw, result.get(), &contents, &length, nullptr, &error)) {
    raise(error, "cannot read " + path);
  }
  // Built from the length, so zero bytes inside a binary file are kept.
  std::string bytes(contents, length);
  g_free(contents);
  co_return bytes;
}

Task<void> writeWholeFile(std::string path, std::string contents, FileMode mode) {
  std::unique_ptr<GFile, GObjectUnref> file(g_file_new_for_path(path.c_str()));
  GFile* raw = file.get();
  const auto flags = mode == FileMode::ownerOnly ? G_FILE_CREATE_PRIVATE : G_FILE_CREATE_NONE;
  // GIO does not copy the buffer. The pointer stays valid because `contents` lives in the
  // coroutine until the write has finished.
  const char* data = contents.data();
  const gsize size = contents.size();
  auto start = [raw, data, size, flags](GAsyncReadyCallback done, gpointer user) {
    g_file_replace_contents_async(raw, data, size, nullptr, FALSE, flags, nullptr, done, user);
  };
  auto pending = gioAsync(start);
  const AsyncResultPtr result = co_await pending;
  GError* error = nullptr;
  if (!g_file_replace_contents_finish(raw, result.get(), nullptr, &error)) {
    raise(error, "cannot write " + path);
  }
}

bool fileExists(const std::string& path) {
  // True for directories too; a symbolic link counts only if its target exists.
  return g_file_test(path.c_str(), G_FILE_TEST_EXISTS);
}

std::optional<std::int64_t> fileLength(const std::string& path) {
  GStatBuf info;
  if (g_stat(path.c_str(), &info) != 0) return std::nullopt;
  return static_cast<std::int64_t>(info.st_size);
}

}  // namespace app
