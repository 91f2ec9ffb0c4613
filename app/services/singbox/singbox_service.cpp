#include "app/services/singbox/singbox_service.h"

#include <stdexcept>

#include "app/services/native_plugins.h"

namespace app {

Task<void> SingboxService::stop() {
  co_return;
}

Task<void> SingboxService::clearSystemProxy() {
  auto proxy = NativePlugins::systemProxy();
  if (!proxy) throw std::runtime_error("[SingboxService] no system proxy facility registered");
  if (!proxy->clearProxy()) {
    throw std::runtime_error("[SingboxService] the desktop proxy settings could not be cleared");
  }
  co_return;
}

}  // namespace app
