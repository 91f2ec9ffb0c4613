// Subscription loading: the panel's record, its nodes, and the core started
// or hot-reloaded with them when they changed.
#include <exception>

#include "app/config/config.h"
#include "app/models/json_read.h"
#include "app/models/text_trim.h"
#include "app/platform/localization.h"
#include "app/platform/preferences.h"
#include "app/runtime/main_loop.h"
#include "app/services/connection/connection_controller.h"
#include "app/services/log/app_logger.h"
#include "app/services/request.h"
#include "app/services/singbox/singbox_binary.h"
#include "app/services/singbox/singbox_config_builder.h"
#include "app/services/singbox/singbox_service.h"
#include "app/services/singbox/singbox_subscription.h"
#include "app/services/update_checker.h"

namespace app {

namespace {

using namespace std::chrono_literals;

constexpr auto kRefreshInterval = 300s;

// The body as JSON: decoded by the client, or decoded here when a panel sent
// JSON under another media type.
std::optional<nlohmann::json> bodyOf(const HttpResponse& response) {
  if (response.json) return response.json;
  nlohmann::json parsed = nlohmann::json::parse(response.text, nullptr, false);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

}  // namespace

Task<void> ConnectionController::refreshSubscription() {
  return _fetchSubscribe();
}

bool ConnectionController::refreshIfStale() {
  const auto now = Clock::current().now();
  if (lastRefresh_ && now - *lastRefresh_ < kRefreshInterval) return false;
  detach(_fetchSubscribe());
  return true;
}

Task<void> ConnectionController::_fetchSubscribe() {
  const auto alive = lifetime_.guard();
  lastRefresh_ = Clock::current().now();
  if (!subscribe_) {
    loading_ = true;
    error_.reset();
    subscriptionChanged_.emit();
  } else {
    setReloading(true);
  }
  std::optional<std::string> failure;
  try {
    Task<HttpResponse> request = panel_.client().get("user/getSubscribe");
    const HttpResponse response = co_await request;
    if (!alive) co_return;
    const std::optional<nlohmann::json> body = bodyOf(response);
    const auto* data = body ? memberOf(*body, "data") : nullptr;
    if (!data || !data->is_object()) {
      if (!subscribe_) {
        error_ = tr("singbox.parse_failed");
        loading_ = false;
        subscriptionChanged_.emit();
      }
      setReloading(false);
      co_return;
    }
    SubscribeData record = SubscribeData::fromJson(*data);

    SharedNodeList nodes = std::make_shared<const NodeList>();
    if (!trimmed(record.subscribeUrl).empty()) {
      std::optional<std::string> nodeFailure;
      try {
        Task<NodeList> fetching = SingboxSubscription::fetchNodes(
            panel_.client(), record.subscribeUrl + config("sub_suffix").value_or(""), record.uuid);
        NodeList fetched = co_await fetching;
        nodes = std::make_shared<const NodeList>(std::move(fetched));
      } catch (const std::exception& e) {
        nodeFailure = e.what();
      }
      if (!alive) co_return;
      if (nodeFailure) {
        appLogger.warning("[Home] parse subscription nodes failed: " + *nodeFailure);
        nodes = nodes_;
      }
    }

    // A large list has just taken its last slice of parsing, and the views
    // have thousands of rows to build: each, and what follows, gets a turn
    // of the loop of its own.
    const bool large = nodes->size() > SingboxSubscription::kNativeNodesPerStep;
    if (large) {
      co_await nextIteration();
      if (!alive) co_return;
    }
    subscribe_ = record;
    loading_ = false;
    error_.reset();
    subscriptionChanged_.emit();
    if (large) {
      co_await nextIteration();
      if (!alive) co_return;
    }
    // The chain proxy page offers these as the chain's last hop; they are the
    // tags the core knows the nodes by.
    if (!nodes->empty()) {
      preferences_.setStringList(kCachedNodeTagsKey, SingboxConfigBuilder::nodeTags(*nodes));
    }
    if (!updateChecked_) {
      updateCheckTimer_.start(2s, [this, token = record.token] {
        updateChecked_ = true;
        detach(UpdateChecker::check(panel_.client(), token));
      });
    }
    detach(_fetchIpLocation());

    if (record.hasPlan()) {
      std::string key = nodeListKey(*nodes);
      Task<void> applying = applyNodes(std::move(nodes), std::move(key));
      co_await applying;
      if (!alive) co_return;
    }
  } catch (const std::exception& e) {
    failure = e.what();
    if (alive && !subscribe_) {
      error_ = extractErrorMessage(e, "home.fetch_subscribe_failed");
      loading_ = false;
      subscriptionChanged_.emit();
    }
  }
  if (failure) appLogger.error("[Home] fetch subscribe info failed: " + *failure);
  if (alive) setReloading(false);
}

Task<void> ConnectionController::applyNodes(SharedNodeList nodes, std::string key) {
  const auto alive = lifetime_.guard();
  const bool changed = appliedNodesKey_ && *appliedNodesKey_ != key;
  bool running = coreRunning_;
  if (!running && !changed && appliedNodesKey_ && core_.isRunning()) {
    setCoreRunning(true);
    running = true;
  }
  if (nodes->empty() || (running && !changed)) co_return;

  nodes_ = nodes;
  std::optional<std::string> failure;
  try {
    Task<void> starting = running ? core_.reloadRunningCore(nodes, core_.tunEnabled())
                                  : core_.connectWithNodes(nodes, core_.tunEnabled());
    co_await starting;
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (!alive) co_return;
  if (failure) {
    appLogger.warning("[Home] load core config failed: " + *failure);
    co_return;
  }
  appliedNodesKey_ = key;
  setCoreRunning(true);
  if (systemProxy_) {
    // Point the desktop at the new mixed port.
    try {
      Task<void> proxy = core_.setSystemProxy();
      co_await proxy;
    } catch (const std::exception&) {
    }
    if (!alive) co_return;
  }
  detach(_fetchSelectorInfo());
  ruleSetTimer_.start(5s, [this] {
    detach(SingboxBinary::updateRuleSetsViaProxy(core_.inboundPort()));
  });
}

}  // namespace app
