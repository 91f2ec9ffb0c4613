// The engine's life: start, the core-restart hook, and the small setters
// that tell the views of one concern. The algorithms live beside it:
// recovery from a core that died (connection_recovery.cpp),
// subscription loading (connection_subscription.cpp), selector polling and
// latencies (connection_selector.cpp), the switches and the exit location
// (connection_switches.cpp).
#include "app/services/connection/connection_controller.h"

#include <algorithm>

#include "app/platform/preferences.h"
#include "app/services/log/app_logger.h"
#include "app/services/singbox/singbox_config_builder.h"
#include "app/services/singbox/singbox_service.h"

namespace app {

std::string nodeListKey(const NodeList& nodes) {
  std::vector<std::string> items;
  items.reserve(nodes.size());
  for (const NodeRecord& node : nodes) {
    const std::optional<std::int64_t> port = node.port();
    items.push_back(std::string(node.address()) + ":" + (port ? std::to_string(*port) : "") + ":" +
                    std::string(protocolName(node.protocol())));
  }
  std::sort(items.begin(), items.end());
  std::string key;
  for (const auto& item : items) {
    if (!key.empty()) key += '|';
    key += item;
  }
  return key;
}

ConnectionController::ConnectionController(SingboxService& core, PanelSession& panel,
                                           Preferences& preferences)
    : core_(core), panel_(panel), preferences_(preferences) {}

ConnectionController::~ConnectionController() {
  lifetime_.end();
  if (started_) {
    core_.setOnCoreRestarted(nullptr);
    core_.setOnCoreExited(nullptr);
  }
}

void ConnectionController::start() {
  if (started_) return;
  started_ = true;
  if (auto saved = preferences_.getString(kSelectedNodeKey)) {
    selectedNode_ = *saved;
    selectionChanged_.emit();
  }
  detach(_fetchSubscribe());
  detach(_syncConnectionStatus());
  core_.setOnCoreRestarted([this, alive = lifetime_.guard()] {
    if (alive) onCoreRestarted();
  });
  core_.setOnCoreExited([this, alive = lifetime_.guard()](const std::string& lastErrorLine) {
    if (alive) detach(recoverFromCoreExit(lastErrorLine));
  });
}

Task<void> ConnectionController::signOut() {
  // Coroutines of the old session see their guard dead from here on, so a
  // subscription load still under way cannot start the core again.
  lifetime_.renew();
  updateCheckTimer_.cancel();
  ruleSetTimer_.cancel();
  if (started_) core_.setOnCoreRestarted(nullptr);
  started_ = false;
  ++selectorEpoch_;
  const auto alive = lifetime_.guard();
  try {
    Task<void> clearing = core_.clearSystemProxy();
    co_await clearing;
  } catch (const std::exception& e) {
    appLogger.warning(std::string("[Home] clearing the system proxy at sign-out failed: ") + e.what());
  }
  if (!alive) co_return;
  try {
    Task<void> stopping = core_.stop();
    co_await stopping;
  } catch (const std::exception& e) {
    appLogger.warning(std::string("[Home] stopping sing-box at sign-out failed: ") + e.what());
  }
  if (!alive) co_return;
  loading_ = true;
  error_.reset();
  subscribe_.reset();
  reloading_ = false;
  appliedNodesKey_.reset();
  nodes_ = std::make_shared<const NodeList>();
  selectedNode_.reset();
  groupMembers_.clear();
  latencies_.clear();
  groupNows_.clear();
  latencyLoading_ = false;
  coreRunning_ = false;
  systemProxy_ = false;
  tunSwitching_ = false;
  lastRefresh_.reset();
  ipLocation_.reset();
  updateChecked_ = false;
  subscriptionChanged_.emit();
  connectionChanged_.emit();
  selectionChanged_.emit();
  latenciesChanged_.emit(Tags{});
  locationChanged_.emit();
}

void ConnectionController::onCoreRestarted() {
  setCoreRunning(true);
  detach(_fetchSelectorInfo());
}

bool ConnectionController::tunEnabled() const {
  return core_.tunEnabled();
}

bool ConnectionController::aliveFor(int epoch) const {
  return coreRunning_ && selectorEpoch_ == epoch;
}

void ConnectionController::setReloading(bool on) {
  if (reloading_ == on) return;
  reloading_ = on;
  subscriptionChanged_.emit();
}

void ConnectionController::setCoreRunning(bool running) {
  if (coreRunning_ == running) return;
  coreRunning_ = running;
  connectionChanged_.emit();
  // Gathering stops with the core (every step checks it): the waiting wave
  // must not run on for answers that never come.
  if (!running) setLatencyLoading(false);
}

void ConnectionController::setTun(bool on) {
  core_.setTunEnabled(on);
  connectionChanged_.emit();
}

void ConnectionController::setLatencyLoading(bool loading) {
  if (latencyLoading_ == loading) return;
  latencyLoading_ = loading;
  latenciesChanged_.emit(Tags{});
}

void ConnectionController::recordLatencies(const LatencyMap& answers) {
  // Answers stream in one by one from thousands of nodes: changed in place
  // (the views read the map only when told), never copied per answer.
  Tags changed;
  for (const auto& [tag, latency] : answers) {
    const auto [entry, added] = latencies_.try_emplace(tag, latency);
    if (!added) {
      if (entry->second == latency) continue;
      entry->second = latency;
    }
    changed.push_back(tag);
  }
  if (!changed.empty()) latenciesChanged_.emit(changed);
}

bool ConnectionController::isGroupTag(std::string_view tag) {
  if (tag == kAutoGroupTag) return true;
  const auto& patterns = SingboxConfigBuilder::regionGroupPatterns();
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const RegionGroupPattern& row) { return row.name == tag; });
}

ConnectionController::Tags ConnectionController::groupMemberTags(std::string_view group) const {
  Tags base;
  for (const auto& member : groupMembers_) {
    if (!isGroupTag(member)) base.push_back(member);
  }
  if (group == kAutoGroupTag) return base;
  for (const auto& row : SingboxConfigBuilder::regionGroupPatterns()) {
    if (row.name != group) continue;
    Tags matching;
    for (const auto& tag : base) {
      if (row.matches(tag)) matching.push_back(tag);
    }
    return matching;
  }
  return {};
}

std::optional<std::int64_t> ConnectionController::resolveLatency(const std::string& tag,
                                                                 const LatencyMap& latencies,
                                                                 const GroupNowMap& groupNows) const {
  const auto known = [&](const std::string& key) -> std::optional<std::int64_t> {
    auto it = latencies.find(key);
    return it == latencies.end() ? std::nullopt : it->second;
  };
  if (auto now = groupNows.find(tag); now != groupNows.end() && now->second != tag) {
    if (auto latency = known(now->second)) return latency;
  }
  if (auto latency = known(tag)) return latency;
  if (!isGroupTag(tag)) return std::nullopt;
  std::optional<std::int64_t> best;
  for (const auto& member : groupMemberTags(tag)) {
    if (auto latency = known(member); latency && (!best || *latency < *best)) best = latency;
  }
  return best;
}

}  // namespace app
