// The home tab's engine: subscription, core start and reload, selector
// polling with the saved node and mode restored, latencies, the automatic
// groups' current members, the two switches, the exit location and notices.
#include <algorithm>
#include <exception>

#include "app/components/shell/app_toast.h"
#include "app/config/config.h"
#include "app/models/json_read.h"
#include "app/models/text_trim.h"
#include "app/platform/localization.h"
#include "app/platform/preferences.h"
#include "app/runtime/sleep.h"
#include "app/runtime/when_all.h"
#include "app/screens/dash/home/home_page_state.h"
#include "app/services/log/app_logger.h"
#include "app/services/native_plugins.h"
#include "app/services/request.h"
#include "app/services/singbox/singbox_binary.h"
#include "app/services/singbox/singbox_clash_api.h"
#include "app/services/singbox/singbox_config_builder.h"
#include "app/services/singbox/singbox_service.h"
#include "app/services/singbox/singbox_subscription.h"
#include "app/services/tray_service.h"
#include "app/services/update_checker.h"

namespace app {

namespace {

using namespace std::chrono_literals;

constexpr auto kRefreshInterval = 300s;
// The pauses add up to 31 seconds: 3 before the first attempt and 2 before each of the other 14.
// The requests' own time comes on top.
constexpr int kSelectorAttempts = 15;
const std::string kSelectedNodeKey = "selected_node";

std::string autoGroup() {
  return std::string(kAutoGroupTag);
}

// The first of `keys` that the node carries, as text; "" when none does.
std::string firstOf(const NodeRecord& node, std::string_view primary, std::string_view secondary) {
  for (std::string_view key : {primary, secondary}) {
    // A null value counts as missing, so the secondary key still gets its turn.
    if (const auto* value = memberOf(node, key); value && !value->is_null()) return textOf(*value);
  }
  return "";
}

// The body as JSON: decoded by the client, or decoded here when a panel sent
// JSON under another media type.
std::optional<nlohmann::json> bodyOf(const HttpResponse& response) {
  if (response.json) return response.json;
  nlohmann::json parsed = nlohmann::json::parse(response.text, nullptr, false);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

// Accepts true or the number 1. A missing field, any other number and a string such as "1" all
// hide the notice.
bool noticeShown(const nlohmann::json& notice) {
  const auto* show = memberOf(notice, "show");
  if (!show) return false;
  if (show->is_boolean()) return show->get<bool>();
  return show->is_number() && show->get<double>() == 1;
}

std::string inQuotes(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

}  // namespace

// A node with address a, port 443 and protocol vmess gives "a:443:vmess"; an empty list gives an
// empty key. Just these three fields count, so a node that is merely renamed leaves the key as it
// was, and applyNodes() then does not reload a running core.
std::string nodeListKey(const NodeList& nodes) {
  std::vector<std::string> items;
  items.reserve(nodes.size());
  for (const auto& node : nodes) {
    items.push_back(firstOf(node, "address", "server") + ":" + firstOf(node, "port", "server_port") +
                    ":" + firstOf(node, "protocol", "type"));
  }
  std::sort(items.begin(), items.end());
  std::string key;
  for (const auto& item : items) {
    if (!key.empty()) key += '|';
    key += item;
  }
  return key;
}

HomePageState::HomePageState(Gtk::Widget& page, std::function<void()> onOpenPlans)
    : page_(page), onOpenPlans_(std::move(onOpenPlans)) {}

HomePageState::~HomePageState() {
  dispose();
}

void HomePageState::start() {
  if (started_) return;
  started_ = true;
  if (auto window = NativePlugins::windowControl()) {
    // dispose() needs this id to remove the listener; 0 stands for no listener.
    windowListener_ = window->addListener([this](embedding::WindowControl::Event event) {
      using Event = embedding::WindowControl::Event;
      if (event == Event::Hide || event == Event::Minimize) onWindowVisibility(false);
      if (event == Event::Show || event == Event::Restore) onWindowVisibility(true);
    });
  }
  // Shows the saved choice at once. The value is provisional: _fetchSelectorInfo() replaces it
  // with what the core ends up using.
  if (auto saved = Preferences::instance().getString(kSelectedNodeKey); saved && shown()) {
    viewUpdate([&] { _selectedNode = *saved; });
  }
  detach(_fetchSubscribe());
  detach(_fetchNotices());
  detach(_syncConnectionStatus());
  // The service holds this callback beyond the tab's life, so it carries a guard, and dispose()
  // clears it as well.
  SingboxService::setOnCoreRestarted([this, alive = lifetime_.guard()] {
    if (alive) onCoreRestarted();
  });
}

// Runs twice in normal use, from HomePage's destructor and from this class's own; the second call
// returns at once.
void HomePageState::dispose() {
  if (!lifetime_.alive()) return;
  // Ended first, so that coroutines still waiting find their guard false when they resume and
  // leave the fields alone.
  lifetime_.end();
  if (windowListener_ != 0) {
    if (auto window = NativePlugins::windowControl()) window->removeListener(windowListener_);
    windowListener_ = 0;
  }
  if (started_) SingboxService::setOnCoreRestarted(nullptr);
  _noticeTimer.cancel();
  updateCheckTimer_.cancel();
  ruleSetTimer_.cancel();
}

void HomePageState::onWindowVisibility(bool visible) {
  _noticePaused = !visible;
}

// The new core does not know the user's choice, so the polling runs again to restore node and
// mode. It also raises the epoch, which retires a poll begun for the previous core.
void HomePageState::onCoreRestarted() {
  viewUpdate([&] { _coreRunning = true; });
  detach(_fetchSelectorInfo());
}

// The views are called inside emit(), so the fields must hold their new values by then. A change
// made outside this method stays invisible until the next emission.
void HomePageState::viewUpdate(const std::function<void()>& change) {
  change();
  changed_.emit();
}

void HomePageState::refresh() {
  const auto now = Clock::current().now();
  if (_lastRefresh && now - *_lastRefresh < kRefreshInterval) return;
  // Marks the start of a load, not its success: a failed load also holds off the next refresh for
  // 300 seconds. A tap after 299 seconds does nothing, one after 300 reloads.
  _lastRefresh = now;
  detach(_fetchSubscribe());
  detach(_fetchNotices());
}

void HomePageState::startRefreshSpin() {
  viewUpdate([&] { _refreshSpin = true; });
}

void HomePageState::stopRefreshSpin() {
  viewUpdate([&] { _refreshSpin = false; });
}

// Loads the subscription, then its nodes, then hands them to the core through applyNodes(). A
// first load shows the loading state and can end in an error; later ones keep the old data on
// screen, turn the refresh symbol and log their failures. After each wait the guard is tested
// before a member is touched.
Task<void> HomePageState::_fetchSubscribe() {
  const auto alive = lifetime_.guard();
  _lastRefresh = Clock::current().now();
  if (!_subscribe) {
    viewUpdate([&] {
      _loading = true;
      _error.reset();
    });
  } else {
    startRefreshSpin();
  }
  std::optional<std::string> failure;
  try {
    Task<HttpResponse> request = apiClient().get("user/getSubscribe");
    const HttpResponse response = co_await request;
    if (!alive) co_return;
    const std::optional<nlohmann::json> body = bodyOf(response);
    const auto* data = body ? memberOf(*body, "data") : nullptr;
    if (!data || !data->is_object()) {
      if (!_subscribe) {
        viewUpdate([&] {
          _error = tr("singbox.parse_failed");
          _loading = false;
        });
      }
      stopRefreshSpin();
      co_return;
    }
    SubscribeData record = SubscribeData::fromJson(*data);

    NodeList nodes;
    // A blank subscription address skips the download and leaves the list empty, which
    // applyNodes() ignores.
    if (!trimmed(record.subscribeUrl).empty()) {
      std::optional<std::string> nodeFailure;
      try {
        Task<NodeList> fetching = SingboxSubscription::fetchNodes(
            record.subscribeUrl + config("sub_suffix").value_or(""), record.uuid);
        nodes = co_await fetching;
      } catch (const std::exception& e) {
        nodeFailure = e.what();
      }
      if (!alive) co_return;
      if (nodeFailure) {
        appLogger.warning("[Home] parse subscription nodes failed: " + *nodeFailure);
        // Falls back to the list last handed to the core, so a failed download does not look like
        // an empty subscription. On a first load that list is empty too.
        nodes = _nodes;
      }
    }

    viewUpdate([&] {
      _subscribe = record;
      _loading = false;
      _error.reset();
    });
    // The chain proxy page offers these as the chain's last hop; they are the
    // tags the core knows the nodes by.
    if (!nodes.empty()) {
      Preferences::instance().setStringList("cached_node_tags", SingboxConfigBuilder::nodeTags(nodes));
    }
    // The token is copied into the callback because the record is a local that is gone when the
    // two seconds are over.
    updateCheckTimer_.start(2s, [this, token = record.token] {
      if (shown()) detach(UpdateChecker::check(token));
    });
    detach(_fetchIpLocation());

    if (record.hasPlan()) {
      // The key is built in a statement of its own: inside the call below, the nodes could be
      // moved away before the key was computed.
      std::string key = nodeListKey(nodes);
      Task<void> applying = applyNodes(std::move(nodes), std::move(key));
      co_await applying;
      if (!alive) co_return;
    }
  } catch (const std::exception& e) {
    failure = e.what();
    if (alive && !_subscribe) {
      const std::string message = extractErrorMessage(e, "home.fetch_subscribe_failed");
      viewUpdate([&] {
        _error = message;
        _loading = false;
      });
    }
  }
  if (failure) appLogger.error("[Home] fetch subscribe info failed: " + *failure);
  if (alive) stopRefreshSpin();
}

// Decides between starting the core, reloading it and leaving it alone. With key "a:1:x" applied
// and "a:1:x|b:2:x" arriving, a running core is reloaded and a stopped one started; with the same
// key a running core is left as it is. Before any key has been applied, nothing counts as changed.
Task<void> HomePageState::applyNodes(NodeList nodes, std::string key) {
  const auto alive = lifetime_.guard();
  const bool changed = _appliedNodesKey && *_appliedNodesKey != key;
  bool running = _coreRunning;
  // The service may already report a running core that this state has not noted. With the same
  // nodes applied, it is adopted rather than started a second time.
  if (!running && !changed && _appliedNodesKey && SingboxService::isRunning()) {
    viewUpdate([&] { _coreRunning = true; });
    running = true;
  }
  if (nodes.empty() || (running && !changed)) co_return;

  // Stored before the start is tried, because _toggleTunMode() restarts the core from this list.
  _nodes = nodes;
  std::optional<std::string> failure;
  try {
    Task<void> starting = running
                              ? SingboxService::reloadRunningCore(nodes, SingboxService::tunEnabled())
                              : SingboxService::connectWithNodes(nodes, SingboxService::tunEnabled());
    co_await starting;
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (failure) {
    appLogger.warning("[Home] load core config failed: " + *failure);
    co_return;
  }
  if (!alive) co_return;
  // The key is recorded only after success. After a failure the old key, or none, stays, so the
  // next refresh tries the new nodes again.
  viewUpdate([&] {
    _coreRunning = true;
    _appliedNodesKey = key;
  });
  if (_systemProxy) {
    // Point the desktop at the new mixed port.
    try {
      Task<void> proxy = SingboxService::setSystemProxy();
      co_await proxy;
    } catch (const std::exception&) {
    }
    if (!alive) co_return;
  }
  detach(_fetchSelectorInfo());
  ruleSetTimer_.start(5s, [] {
    detach(SingboxBinary::updateRuleSetsViaProxy(SingboxService::inboundPort()));
  });
}

// Reads members, so a caller coming back from a wait must test its lifetime guard first; the order
// in "!alive || !aliveFor(epoch)" matters.
bool HomePageState::aliveFor(int epoch) const {
  return _coreRunning && _selectorEpoch == epoch;
}

// Polls the core until its selector group answers, restores the saved node and mode, and only then
// publishes selection and members. The follow-up requests start from there with the same epoch.
Task<void> HomePageState::_fetchSelectorInfo() {
  const auto alive = lifetime_.guard();
  // A newer poll replaces an older one: if one runs with epoch 4 and a restart begins epoch 5, the
  // first finds the mismatch at its next check and ends without touching the fields.
  const int epoch = ++_selectorEpoch;
  appLogger.debug("[SelectorInfo] start polling epoch=" + std::to_string(epoch) + ", mobile=false");
  co_await sleep(3s);
  if (!alive || !aliveFor(epoch)) co_return;

  for (int attempt = 0; attempt < kSelectorAttempts; ++attempt) {
    if (!alive || !aliveFor(epoch)) co_return;
    if (attempt > 0) {
      co_await sleep(2s);
      if (!alive || !aliveFor(epoch)) co_return;
    }
    const std::string prefix = "[SelectorInfo] attempt " + std::to_string(attempt);
    // The first three attempts give a starting core time to come up. From attempt 3 on, after 9
    // seconds of pauses, a core that is not running ends the polling and switches the tab to its
    // stopped state.
    if (attempt >= 3 && !SingboxService::isRunning()) {
      appLogger.debug("[SelectorInfo] core stopped, abort polling");
      viewUpdate([&] { _coreRunning = false; });
      co_return;
    }
    std::optional<std::string> failure;
    try {
      Task<std::optional<nlohmann::json>> asking =
          SingboxClashApi::fetchGroupInfo(std::string(kSelectorTag));
      const std::optional<nlohmann::json> info = co_await asking;
      if (!alive || !aliveFor(epoch)) co_return;
      if (!info) {
        appLogger.debug(prefix + ": group info is null");
        // No group yet means the core is not ready; the next attempt asks again after its pause.
        continue;
      }
      std::vector<std::string> members;
      const auto* all = memberOf(*info, "all");
      if (all && all->is_array()) {
        for (const auto& member : *all) members.push_back(textOf(member));
      }
      std::string now = textOf(*info, "now");
      appLogger.debug(prefix + ": now=" + inQuotes(now) + ", nodes=" + std::to_string(members.size()) +
                      ", all=" + (all ? all->dump() : "null"));

      // The address of a local is passed into another coroutine. It stays valid because this one
      // keeps its frame while it waits for the result.
      Task<bool> restoring = restoreSavedNode(epoch, members, &now);
      const bool goOn = co_await restoring;
      if (!goOn) co_return;

      if (auto mode = Preferences::instance().getString("clash_mode")) {
        // Has its own handler, so that a refused mode does not throw away the group answer and
        // cost another attempt.
        try {
          Task<void> setting = SingboxClashApi::setClashMode(*mode);
          co_await setting;
          if (!alive || !aliveFor(epoch)) co_return;
          appLogger.debug("[SelectorInfo] restored saved clash mode: " + *mode);
        } catch (const std::exception&) {
          // The core keeps its own mode; the settings page shows it.
        }
        // Repeated for the path through the handler, which also comes after a wait.
        if (!alive || !aliveFor(epoch)) co_return;
      }

      // One update for both fields, made after the restore, so the views do not briefly show the
      // core's default node. _fetchGroupNows() reads _groupMembers and therefore has to follow it.
      viewUpdate([&] {
        _selectedNode = now;
        _groupMembers = members;
      });
      detach(_syncTrayState());
      detach(_fetchIpLocation());
      detach(_fetchCachedLatencies(members, epoch));
      detach(_fetchGroupNows(epoch));
      co_return;
    } catch (const std::exception& e) {
      failure = e.what();
    }
    if (!alive) co_return;
    appLogger.debug(prefix + " failed: " + *failure);
  }
  appLogger.warning("[SelectorInfo] max retries reached (15), abort polling");
}

// Puts the saved node back into the core's selector when the core still
// has it and it answers; an unreachable saved node gives way to the
// automatic group and is forgotten. Completes false when the polling must
// stop (the page or the epoch is gone).
Task<bool> HomePageState::restoreSavedNode(int epoch, std::vector<std::string> members,
                                           std::string* now) {
  const auto alive = lifetime_.guard();
  const auto saved = Preferences::instance().getString(kSelectedNodeKey);
  // Nothing to restore: no saved node, already selected, or unknown to this core. In the last case
  // the preference is kept, so the node can return with a later list.
  if (!saved || *saved == *now || std::find(members.begin(), members.end(), *saved) == members.end()) {
    co_return true;
  }
  try {
    Task<void> switching = SingboxClashApi::switchNode(*saved);
    co_await switching;
    if (!alive || !aliveFor(epoch)) co_return false;
    Task<std::optional<std::int64_t>> measuring =
        SingboxClashApi::measureNodeLatencyViaClashApi(*saved, 3s);
    const auto latency = co_await measuring;
    if (!alive || !aliveFor(epoch)) co_return false;
    // No latency within three seconds counts as unreachable. The preference is removed only once
    // the core has accepted the automatic group.
    if (!latency) {
      appLogger.debug("[SelectorInfo] saved node " + inQuotes(*saved) + " unreachable, fallback to auto");
      Task<void> fallback = SingboxClashApi::switchNode(autoGroup());
      co_await fallback;
      if (!alive || !aliveFor(epoch)) co_return false;
      *now = autoGroup();
      Preferences::instance().remove(kSelectedNodeKey);
    } else {
      *now = *saved;
      appLogger.debug("[SelectorInfo] restored saved node: " + *saved + " (" +
                      std::to_string(*latency) + "ms)");
    }
  } catch (const std::exception&) {
    // The selector keeps what the core reported.
  }
  // The handler's path ends here too, after a possible wait, so both conditions are tested once
  // more.
  co_return alive && aliveFor(epoch);
}

// Asks the core for known latencies in up to two passes, each after 3 seconds, and runs real tests
// only if both come back empty. _latencyLoading stays set when it goes on to measureAll(), which
// clears it.
Task<void> HomePageState::_fetchCachedLatencies(std::vector<std::string> tags, int epoch) {
  const auto alive = lifetime_.guard();
  if (tags.empty() || !_coreRunning) co_return;
  viewUpdate([&] { _latencyLoading = true; });
  // The core's own history first: cheap, and filled by its URL tests.
  for (int pass = 0; pass < 2; ++pass) {
    co_await sleep(3s);
    if (!alive || !aliveFor(epoch)) co_return;
    std::vector<Task<std::optional<std::int64_t>>> asks;
    asks.reserve(tags.size());
    for (const auto& tag : tags) asks.push_back(SingboxClashApi::fetchNodeCachedLatency(tag));
    Task<std::vector<std::optional<std::int64_t>>> all = whenAll(std::move(asks));
    const auto answers = co_await all;
    if (!alive || !aliveFor(epoch)) co_return;
    // One answer is enough: with empty, 80, empty the pass is accepted and the other two tags are
    // stored as unknown.
    if (std::none_of(answers.begin(), answers.end(), [](const auto& a) { return a.has_value(); })) {
      continue;
    }
    LatencyMap latencies;
    // The requests were made in tag order, so answer i belongs to tag i. The new map replaces the
    // old one whole, which also drops nodes no longer in the group.
    for (std::size_t i = 0; i < tags.size(); ++i) latencies[tags[i]] = answers[i];
    viewUpdate([&] {
      _latencies = std::move(latencies);
      _latencyLoading = false;
    });
    detach(_syncTrayState());
    detach(_fetchGroupNows(epoch));
    co_return;
  }
  if (!alive || !aliveFor(epoch)) co_return;
  Task<void> measuring = measureAll(std::move(tags), epoch);
  co_await measuring;
}

Task<void> HomePageState::measureAll(std::vector<std::string> tags, int epoch) {
  const auto alive = lifetime_.guard();
  std::vector<Task<void>> tests;
  tests.reserve(tags.size());
  for (const auto& tag : tags) tests.push_back(measureOne(tag, epoch));
  Task<void> all = whenAll(std::move(tests));
  co_await all;
  // Only the lifetime is tested here, not the epoch, so the loading flag is cleared even when the
  // core was replaced during the tests.
  if (!alive) co_return;
  viewUpdate([&] { _latencyLoading = false; });
  detach(_syncTrayState());
  detach(_fetchGroupNows(epoch));
}

Task<void> HomePageState::measureOne(std::string tag, int epoch) {
  const auto alive = lifetime_.guard();
  Task<std::optional<std::int64_t>> measuring = SingboxClashApi::measureNodeLatencyViaClashApi(tag, 5s);
  const auto latency = co_await measuring;
  if (!alive || !aliveFor(epoch)) co_return;
  // A new map, so a view never sees one half updated.
  LatencyMap next = _latencies;
  // The copy above is taken after the wait. Many tests run at once, and a copy made earlier would
  // wipe out results that arrived meanwhile. A failed test is stored as an empty value.
  next[tag] = latency;
  viewUpdate([&] { _latencies = std::move(next); });
}

Task<void> HomePageState::_fetchGroupNows(int epoch) {
  const auto alive = lifetime_.guard();
  std::vector<std::string> groups;
  // Picks the members that are groups themselves; single nodes have no current member to ask for.
  for (const auto& member : _groupMembers) {
    if (_isGroupTag(member)) groups.push_back(member);
  }
  if (groups.empty()) {
    if (!_groupNows.empty()) viewUpdate([&] { _groupNows.clear(); });
    co_return;
  }
  std::vector<Task<std::optional<std::string>>> asks;
  asks.reserve(groups.size());
  for (const auto& group : groups) asks.push_back(SingboxClashApi::fetchGroupNow(group));
  Task<std::vector<std::optional<std::string>>> all = whenAll(std::move(asks));
  const auto answers = co_await all;
  if (!alive || !aliveFor(epoch)) co_return;
  // Starts from the known values, so a group that gives no answer or an empty one keeps its last
  // member.
  GroupNowMap next = _groupNows;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (answers[i] && !answers[i]->empty()) next[groups[i]] = *answers[i];
  }
  // Latencies arrive often; redraw only when a group really moved.
  if (next == _groupNows) co_return;
  viewUpdate([&] { _groupNows = std::move(next); });
}

bool HomePageState::_isGroupTag(std::string_view tag) {
  if (tag == kAutoGroupTag) return true;
  const auto& patterns = SingboxConfigBuilder::regionGroupPatterns();
  // Compares with the group's name, not its pattern: a node that merely matches a region is not a
  // group.
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const RegionGroupPattern& row) { return row.name == tag; });
}

// Gives the plain nodes behind a group in the core's order: all of them for the automatic group,
// the matching ones for a region, none for an unknown name. Groups are left out, so a group is not
// counted as its own member.
std::vector<std::string> HomePageState::_groupMemberTags(std::string_view group) const {
  std::vector<std::string> base;
  for (const auto& member : _groupMembers) {
    if (!_isGroupTag(member)) base.push_back(member);
  }
  if (group == kAutoGroupTag) return base;
  for (const auto& row : SingboxConfigBuilder::regionGroupPatterns()) {
    if (row.name != group) continue;
    std::vector<std::string> matching;
    for (const auto& tag : base) {
      if (row.matches(tag)) matching.push_back(tag);
    }
    return matching;
  }
  return {};
}

// Tries three sources in turn: the group's current member, the tag's own entry, then the fastest
// known member. If the automatic group uses B and B has 80, the result is 80. If neither B nor the
// group has a value while A has 120 and C has 95, it is 95. A single node without a value stays
// unknown.
std::optional<std::int64_t> HomePageState::_resolveLatency(const std::string& tag,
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
  if (!_isGroupTag(tag)) return std::nullopt;
  std::optional<std::int64_t> best;
  for (const auto& member : _groupMemberTags(tag)) {
    if (auto latency = known(member); latency && (!best || *latency < *best)) best = latency;
  }
  return best;
}

Task<void> HomePageState::_onNodeSelected(std::string tag) {
  const auto alive = lifetime_.guard();
  appLogger.debug("[NodeSelect] selected=" + inQuotes(tag) +
                  ", coreRunning=" + (_coreRunning ? "true" : "false"));
  // Shown and saved before the core is asked. With no core running, the saved tag is what
  // restoreSavedNode() applies later; a failed switch is logged and does not undo the choice.
  viewUpdate([&] { _selectedNode = tag; });
  Preferences::instance().setString(kSelectedNodeKey, tag);
  if (_coreRunning) {
    std::optional<std::string> failure;
    try {
      Task<void> switching = SingboxClashApi::switchNode(tag);
      co_await switching;
    } catch (const std::exception& e) {
      failure = e.what();
    }
    if (failure) {
      appLogger.warning("[NodeSelect] switchNode failed: " + *failure);
    } else {
      appLogger.debug("[NodeSelect] switchNode succeeded");
      if (!alive) co_return;
      detach(_fetchIpLocation());
      // Only a group has a current member that needs fetching.
      if (_isGroupTag(tag)) detach(_fetchGroupNows(_selectorEpoch));
    }
    if (!alive) co_return;
  }
  detach(_syncTrayState());
}

Task<void> HomePageState::_toggleTunMode() {
  if (!_coreRunning || _tunSwitching) co_return;
  const auto alive = lifetime_.guard();
  // Blocks a second tap during the waits below. The early returns that leave it set happen only
  // once the tab is gone.
  _tunSwitching = true;
  const bool target = !SingboxService::tunEnabled();
  // Flipped at once so the tile reacts; the failure path below sets it back.
  viewUpdate([&] { SingboxService::setTunEnabled(target); });

  enum class Failure { none, cancelled, coreStart, other };
  // The handlers only record what went wrong. C++ does not allow co_await inside a catch block,
  // and putting the system proxy back has to wait.
  Failure failure = Failure::none;
  std::string failureText;
  try {
    // Permission comes before anything is torn down, so a cancelled request leaves the old core
    // running.
    if (target) {
      Task<void> granting = SingboxService::setTunPermission();
      co_await granting;
    }
    // Taken off before the core stops, so the desktop does not send its traffic to a closed port
    // meanwhile. _systemProxy keeps its value, which is how the steps below know to set it again.
    if (_systemProxy) {
      Task<void> clearing = SingboxService::clearSystemProxy();
      co_await clearing;
    }
    ++_selectorEpoch;  // stops the polling of the core being replaced
    Task<void> stopping = SingboxService::stop();
    co_await stopping;
    Task<void> starting = SingboxService::connectWithNodes(_nodes, target, true);
    co_await starting;
    if (!alive) co_return;
    viewUpdate([&] { _coreRunning = true; });
    if (_systemProxy) {
      Task<void> proxy = SingboxService::setSystemProxy();
      co_await proxy;
      if (!alive) co_return;
    }
    detach(_fetchSelectorInfo());
    detach(_syncTrayState());
    // Released only after the core has restarted without enhanced mode.
    if (!target) detach(SingboxService::clearTunPermission());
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
    // The failure may have come after the proxy was cleared, so it is set again while the core
    // still counts as running.
    if (_systemProxy && _coreRunning) {
      try {
        Task<void> proxy = SingboxService::setSystemProxy();
        co_await proxy;
      } catch (const std::exception&) {
      }
      if (!alive) co_return;
    }
    viewUpdate([&] { SingboxService::setTunEnabled(!target); });
    const std::string message = failure == Failure::cancelled   ? tr("home.admin_required")
                                : failure == Failure::coreStart ? failureText
                                                                : tr("home.toggle_failed");
    AppToast::error(page_, message);
  }
  _tunSwitching = false;
}

Task<void> HomePageState::_toggleHttpProxy() {
  const auto alive = lifetime_.guard();
  const bool target = !_systemProxy;
  // The tile shows the new state at once; a failed call turns it back, and then neither the
  // location nor the tray is refreshed.
  viewUpdate([&] { _systemProxy = target; });
  bool failed = false;
  try {
    Task<void> applying = target ? SingboxService::setSystemProxy() : SingboxService::clearSystemProxy();
    co_await applying;
  } catch (const std::exception&) {
    failed = true;
  }
  if (!alive) co_return;
  if (failed) {
    viewUpdate([&] { _systemProxy = !target; });
    co_return;
  }
  detach(_fetchIpLocation());
  detach(_syncTrayState());
}

Task<void> HomePageState::_fetchIpLocation() {
  const auto alive = lifetime_.guard();
  // A direct lookup would report the user's own location. With the core running and either switch
  // on, the request goes through the core's local port to find the exit instead.
  const bool viaProxy = _coreRunning && (_systemProxy || SingboxService::tunEnabled());
  Task<std::optional<IpLocation>> lookup =
      viaProxy ? IpLocationService::fetch(std::string("127.0.0.1"), SingboxService::inboundPort())
               : IpLocationService::fetch(std::nullopt, std::nullopt);
  const auto location = co_await lookup;
  // A failed lookup keeps the last known location on the map.
  if (!alive || !location) co_return;
  viewUpdate([&] { _ipLocation = location; });
}

Task<void> HomePageState::_syncTrayState() {
  // Passes the service's task on without being a coroutine itself, so no member is read after a
  // wait.
  return TrayService::init();
}

Task<void> HomePageState::_syncConnectionStatus() {
  const auto alive = lifetime_.guard();
  try {
    const bool running = SingboxService::isRunning();
    if (!running) {
      // A system proxy left by an earlier run would point at a dead port.
      try {
        Task<void> clearing = SingboxService::clearSystemProxy();
        co_await clearing;
      } catch (const std::exception&) {
      }
      co_return;
    }
    viewUpdate([&] { _coreRunning = true; });
    detach(_syncTrayState());
    detach(_fetchSelectorInfo());
  } catch (const std::exception& e) {
    if (alive) appLogger.error(std::string("[Home] sync sing-box status failed: ") + e.what());
  }
}

Task<void> HomePageState::_fetchNotices() {
  const auto alive = lifetime_.guard();
  std::optional<std::string> failure;
  try {
    Task<HttpResponse> request = apiClient().get("user/notice/fetch");
    const HttpResponse response = co_await request;
    if (!alive) co_return;
    const std::optional<nlohmann::json> payload = extractData(response);
    // A reply that is not a list leaves the notices and their timer as they are.
    if (!payload || !payload->is_array()) co_return;
    std::vector<nlohmann::json> notices;
    for (const auto& notice : listOfObjects(*payload)) {
      if (noticeShown(notice)) notices.push_back(notice);
    }
    viewUpdate([&] { _notices = std::move(notices); });
    // Follows the update because the timer looks at the new count to decide whether it runs at
    // all.
    restartNoticeTimer();
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (failure) appLogger.debug("[Home] fetch notices failed: " + *failure);
}

}  // namespace app
