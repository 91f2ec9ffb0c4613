#include "app/platform/background_file_writer.h"

namespace app {
namespace {

// What the worker thread gets: its own copies, nothing shared.
struct WriteJob {
  std::string path;
  std::string contents;
};

}  // namespace

std::shared_ptr<BackgroundFileWriter> BackgroundFileWriter::create(std::string path) {
  return std::shared_ptr<BackgroundFileWriter>(new BackgroundFileWriter(std::move(path)));
}

void BackgroundFileWriter::write(std::string contents) {
  if (writing_) {
    next_ = std::move(contents);
  } else {
    start(std::move(contents));
  }
}

Task<void> BackgroundFileWriter::flush() {
  if (!writing_) co_return;
  Deferred<> written;
  flushes_.push_back(written);
  co_await written;
}

void BackgroundFileWriter::start(std::string contents) {
  writing_ = true;
  // The callback owns a reference, so the writer outlives its last write.
  GTask* task = g_task_new(nullptr, nullptr, &BackgroundFileWriter::onWritten,
                           new std::shared_ptr<BackgroundFileWriter>(shared_from_this()));
  g_task_set_task_data(task, new WriteJob{path_, std::move(contents)},
                       [](gpointer job) { delete static_cast<WriteJob*>(job); });
  g_task_run_in_thread(task, &BackgroundFileWriter::writeInThread);
  g_object_unref(task);
}

void BackgroundFileWriter::writeInThread(GTask* task, gpointer, gpointer data, GCancellable*) {
  const auto* job = static_cast<const WriteJob*>(data);
  GError* error = nullptr;
  if (g_file_set_contents_full(job->path.c_str(), job->contents.data(),
                               static_cast<gssize>(job->contents.size()),
                               G_FILE_SET_CONTENTS_CONSISTENT, 0600, &error)) {
    g_task_return_boolean(task, TRUE);
  } else {
    g_task_return_error(task, error);
  }
}

void BackgroundFileWriter::onWritten(GObject*, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<std::shared_ptr<BackgroundFileWriter>> owner(
      static_cast<std::shared_ptr<BackgroundFileWriter>*>(data));
  BackgroundFileWriter& self = **owner;
  GError* error = nullptr;
  self.lastWriteFailed_ = !g_task_propagate_boolean(G_TASK(result), &error);
  if (self.lastWriteFailed_) {
    g_warning("[BackgroundFileWriter] cannot write %s: %s", self.path_.c_str(), error->message);
    g_error_free(error);
  }
  self.writing_ = false;
  if (self.next_) {
    std::string latest = std::move(*self.next_);
    self.next_.reset();
    self.start(std::move(latest));
    return;
  }
  for (Deferred<>& written : std::exchange(self.flushes_, {})) written.resolve();
}

}  // namespace app
