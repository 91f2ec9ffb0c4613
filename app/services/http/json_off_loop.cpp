#include "app/services/http/json_off_loop.h"

#include <utility>

#include "app/runtime/worker_thread.h"

namespace app {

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
  detach(onWorkerThread([document = std::move(document)]() mutable {
    document = nullptr;
    return true;
  }));
}

}  // namespace app
