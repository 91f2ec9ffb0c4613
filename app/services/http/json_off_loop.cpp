#include "app/services/http/json_off_loop.h"

#include <gio/gio.h>

#include <utility>

#include "app/runtime/worker_thread.h"

namespace app {
namespace {

void releaseInThread(GTask* task, gpointer, gpointer data, GCancellable*) {
  *static_cast<nlohmann::json*>(data) = nullptr;
  g_task_return_boolean(task, TRUE);
}

}  // namespace

Task<nlohmann::json> decodeJsonOffLoop(std::string text) {
  if (text.size() < kJsonOffLoopBytes) {
    co_return nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  }
  Task<nlohmann::json> decoding = onWorkerThread([text = std::move(text)]() mutable {
    nlohmann::json document = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    std::string().swap(text);
    return document;
  });
  co_return co_await decoding;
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
