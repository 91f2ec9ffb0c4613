#include "app/platform/background_file_writer.h"

#include <glib.h>

#include <stdexcept>
#include <utility>

#include "app/runtime/worker_thread.h"

namespace app {
namespace {

// On the worker thread: only its own copies of the path and the contents.
bool replaceContents(const std::string& path, const std::string& contents) {
  GError* error = nullptr;
  if (!g_file_set_contents_full(path.c_str(), contents.data(), static_cast<gssize>(contents.size()),
                                G_FILE_SET_CONTENTS_CONSISTENT, 0600, &error)) {
    std::runtime_error failure(error->message);
    g_error_free(error);
    throw failure;
  }
  return true;
}

}  // namespace

std::shared_ptr<BackgroundFileWriter> BackgroundFileWriter::create(std::string path) {
  // The constructor is private, so make_shared cannot reach it; start() needs shared ownership for
  // shared_from_this().
  return std::shared_ptr<BackgroundFileWriter>(new BackgroundFileWriter(std::move(path)));
}

void BackgroundFileWriter::write(std::string contents) {
  if (writing_) {
    next_ = std::move(contents);
  } else {
    detach(writeAll(std::move(contents)));
  }
}

Task<void> BackgroundFileWriter::flush() {
  if (!writing_) co_return;
  Deferred<> written;
  flushes_.push_back(written);
  co_await written;
}

Task<void> BackgroundFileWriter::writeAll(std::string contents) {
  // The writer outlives its last write, whoever else lets it go.
  const std::shared_ptr<BackgroundFileWriter> self = shared_from_this();
  writing_ = true;
  for (;;) {
    std::optional<std::string> failure;
    try {
      Task<bool> writing = onWorkerThread(
          [path = path_, contents = std::move(contents)] { return replaceContents(path, contents); });
      co_await writing;
    } catch (const std::exception& e) {
      failure = e.what();
    }
    lastWriteFailed_ = failure.has_value();
    if (failure) g_warning("[BackgroundFileWriter] cannot write %s: %s", path_.c_str(), failure->c_str());
    if (!next_) break;
    contents = std::move(*next_);
    next_.reset();
  }
  writing_ = false;
  for (Deferred<>& written : std::exchange(flushes_, {})) written.resolve();
}

}  // namespace app
