// The core ended while the app runs (it crashed, or something killed it).
// Nothing listens on the inbound any more, so the desktop gets the user's own
// proxy settings back at once; the core then gets one restart with the same
// configuration and ports, and only once it runs is the desktop pointed at it
// again. The switches show what is true at every step.
#include <exception>

#include "app/platform/localization.h"
#include "app/services/connection/connection_controller.h"
#include "app/services/log/app_logger.h"
#include "app/services/singbox/singbox_service.h"

namespace app {

Task<void> ConnectionController::recoverFromCoreExit(std::string lastErrorLine) {
  const auto alive = lifetime_.guard();
  const bool proxyWasOn = systemProxy_;
  // Both switches at once: no view may see the proxy on with no core.
  systemProxy_ = false;
  coreRunning_ = false;
  ++selectorEpoch_;  // the dead core's polls and measurements end
  connectionChanged_.emit();
  if (proxyWasOn) {
    try {
      Task<void> clearing = core_.clearSystemProxy();
      co_await clearing;
    } catch (const std::exception& e) {
      appLogger.warning(std::string("[Home] restoring the desktop proxy failed: ") + e.what());
    }
    if (!alive) co_return;
  }

  bool restarted = false;
  try {
    // Runs onCoreRestarted on success: the core counts as running again.
    Task<bool> restarting = core_.restartCore();
    restarted = co_await restarting;
  } catch (const std::exception& e) {
    appLogger.error(std::string("[Home] core restart failed: ") + e.what());
  }
  if (!alive) co_return;
  if (!restarted) {
    const std::string& why = core_.lastRestartFailure();
    failure_.emit(tr("home.core_restart_failed", why.empty() ? lastErrorLine : why));
    co_return;
  }
  if (proxyWasOn) {
    try {
      Task<void> pointing = core_.setSystemProxy();
      co_await pointing;
      if (!alive) co_return;
      systemProxy_ = true;
      connectionChanged_.emit();
    } catch (const std::exception& e) {
      if (!alive) co_return;
      appLogger.warning(std::string("[Home] pointing the desktop proxy at the core failed: ") + e.what());
    }
  }
  notice_.emit(tr("home.core_restarted"));
}

}  // namespace app
