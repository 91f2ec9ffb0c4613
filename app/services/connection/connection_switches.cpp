// What the user switches: the node, the system proxy and the enhanced (TUN)
// mode; and what follows from them: the exit location.
#include <exception>

#include "app/platform/localization.h"
#include "app/platform/preferences.h"
#include "app/services/connection/connection_controller.h"
#include "app/services/log/app_logger.h"
#include "app/services/singbox/singbox_clash_api.h"
#include "app/services/singbox/singbox_service.h"

namespace app {

Task<void> ConnectionController::selectNode(std::string tag) {
  return _onNodeSelected(std::move(tag));
}

Task<void> ConnectionController::toggleSystemProxy() {
  return _toggleHttpProxy();
}

Task<void> ConnectionController::toggleTun() {
  return _toggleTunMode();
}

Task<void> ConnectionController::setMode(std::string mode) {
  const auto alive = lifetime_.guard();
  if (core_.isRunning()) {
    Task<void> switching = core_.clashApi().setClashMode(mode);
    co_await switching;
    if (!alive) co_return;
  }
  preferences_.setString(kClashModeKey, mode);
}

Task<void> ConnectionController::_onNodeSelected(std::string tag) {
  const auto alive = lifetime_.guard();
  appLogger.debug("[NodeSelect] selected=\"" + tag + "\", coreRunning=" + (coreRunning_ ? "true" : "false"));
  selectedNode_ = tag;
  selectionChanged_.emit();
  preferences_.setString(kSelectedNodeKey, tag);
  if (coreRunning_) {
    std::optional<std::string> failure;
    try {
      Task<void> switching = core_.clashApi().switchNode(tag);
      co_await switching;
    } catch (const std::exception& e) {
      failure = e.what();
    }
    if (!alive) co_return;
    if (failure) {
      appLogger.warning("[NodeSelect] switchNode failed: " + *failure);
    } else {
      appLogger.debug("[NodeSelect] switchNode succeeded");
      detach(_fetchIpLocation());
      if (isGroupTag(tag)) detach(_fetchGroupNows(selectorEpoch_));
    }
  }
}

Task<void> ConnectionController::_toggleTunMode() {
  if (!coreRunning_ || tunSwitching_) co_return;
  const auto alive = lifetime_.guard();
  tunSwitching_ = true;
  const bool target = !core_.tunEnabled();
  setTun(target);  // the switch shows the new state at once

  enum class Failure { none, cancelled, coreStart, other };
  Failure failure = Failure::none;
  std::string failureText;
  try {
    if (target) {
      Task<void> granting = core_.setTunPermission(lifetime_.cancellable());
      co_await granting;
      if (!alive) co_return;
    }
    if (systemProxy_) {
      Task<void> clearing = core_.clearSystemProxy();
      co_await clearing;
      if (!alive) co_return;
    }
    ++selectorEpoch_;  // stops the polling of the core being replaced
    Task<void> stopping = core_.stop();
    co_await stopping;
    if (!alive) co_return;
    Task<void> starting = core_.connectWithNodes(nodes_, target, true);
    co_await starting;
    if (!alive) co_return;
    setCoreRunning(true);
    if (systemProxy_) {
      Task<void> proxy = core_.setSystemProxy();
      co_await proxy;
      if (!alive) co_return;
    }
    detach(_fetchSelectorInfo());
    if (!target) detach(core_.clearTunPermission());
  } catch (const TunAuthorisationCancelled&) {
    failure = Failure::cancelled;
  } catch (const CoreStartFailed& e) {
    failure = Failure::coreStart;
    failureText = e.what();
  } catch (const std::exception& e) {
    failure = Failure::other;
    failureText = e.what();
  }
  if (!alive) co_return;
  if (failure != Failure::none) {
    appLogger.warning("[Home] enhanced mode switch failed: " + failureText);
    if (systemProxy_ && coreRunning_) {
      try {
        Task<void> proxy = core_.setSystemProxy();
        co_await proxy;
      } catch (const std::exception&) {
      }
      if (!alive) co_return;
    }
    tunSwitching_ = false;
    setTun(!target);
    failure_.emit(failure == Failure::cancelled   ? tr("home.admin_required")
                  : failure == Failure::coreStart ? failureText
                                                  : tr("home.toggle_failed"));
    co_return;
  }
  tunSwitching_ = false;
  connectionChanged_.emit();
}

Task<void> ConnectionController::_toggleHttpProxy() {
  const auto alive = lifetime_.guard();
  const bool target = !systemProxy_;
  systemProxy_ = target;
  connectionChanged_.emit();
  bool failed = false;
  try {
    Task<void> applying = target ? core_.setSystemProxy() : core_.clearSystemProxy();
    co_await applying;
  } catch (const std::exception&) {
    failed = true;
  }
  if (!alive) co_return;
  if (failed) {
    systemProxy_ = !target;
    connectionChanged_.emit();
    co_return;
  }
  detach(_fetchIpLocation());
}

Task<void> ConnectionController::_fetchIpLocation() {
  const auto alive = lifetime_.guard();
  const bool viaProxy = coreRunning_ && protecting();
  Task<std::optional<IpLocation>> lookup =
      viaProxy ? IpLocationService::fetch(std::string("127.0.0.1"), core_.inboundPort())
               : IpLocationService::fetch(std::nullopt, std::nullopt);
  const auto location = co_await lookup;
  if (!alive || !location) co_return;
  ipLocation_ = location;
  locationChanged_.emit();
}

Task<void> ConnectionController::_syncConnectionStatus() {
  const auto alive = lifetime_.guard();
  try {
    if (!core_.isRunning()) {
      // A system proxy left by an earlier run would point at a dead port.
      try {
        Task<void> clearing = core_.clearSystemProxy();
        co_await clearing;
      } catch (const std::exception&) {
      }
      co_return;
    }
    setCoreRunning(true);
    detach(_fetchSelectorInfo());
  } catch (const std::exception& e) {
    if (alive) appLogger.error(std::string("[Home] sync sing-box status failed: ") + e.what());
  }
}

}  // namespace app
