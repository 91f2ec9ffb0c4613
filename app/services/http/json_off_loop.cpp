#include "app/services/http/json_off_loop.h"

#include <gio/gio.h>

#include <memory>
#include <utility>

#include "app/runtime/gio_async.h"

namespace app {
namespace {

// What the worker thread gets: its own copies, nothing shared with the loop.
struct DecodeJob {
  std::string text;
  nlohmann::json document;
};

void decodeInThread(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* job = static_cast<DecodeJob*>(data);
  job->document = nlohmann::json::parse(job->text, nullptr, /*allow_exceptions=*/false);
  std::string().swap(job->text);
  g_task_return_boolean(task, TRUE);
}

void releaseInThread(GTask* task, gpointer, gpointer data, GCancellable*) {
  *static_cast<nlohmann::json*>(data) = nullptr;
  g_task_return_boolean(task, TRUE);
}

}  // namespace

Task<nlohmann::json> decodeJsonOffLoop(std::string text) {
  if (text.size() < kJsonOffLoopBytes) {
    co_return nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  }
  auto start = [&text](GAsyncReadyCallback done, gpointer data) {
    GTask* task = g_task_new(nullptr, nullptr, done, data);
    g_task_set_task_data(task, new DecodeJob{std::move(text), {}},
                         [](gpointer job) { delete static_cast<DecodeJob*>(job); });
    g_task_run_in_thread(task, &decodeInThread);
    g_object_unref(task);
  };
  Task<AsyncResultPtr> decoding = gioAsync(start);
  const AsyncResultPtr result = co_await decoding;
  // The thread is done with the job: the document is the loop's now.
  auto* job = static_cast<DecodeJob*>(g_task_get_task_data(G_TASK(result.get())));
  co_return std::move(job->document);
}

void releaseJsonOffLoop(nlohmann::json document, std::size_t textBytes) {
  if (textBytes < kJsonOffLoopBytes) return;
  GTask* task = g_task_new(nullptr, nullptr, nullptr, nullptr);
  g_task_set_task_data(task, new nlohmann::json(std::move(document)),
                       [](gpointer held) { delete static_cast<nlohmann::json*>(held); });
  g_task_run_in_thread(task, &releaseInThread);
  g_object_unref(task);
}

}  // namespace app
