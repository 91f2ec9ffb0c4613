/*
 * Provides an awaitable task that completes without doing any work.
 */
#include "app/services/tray_service.h"

namespace app {

Task<void> TrayService::init() {
  co_return;
}

}  // namespace app
