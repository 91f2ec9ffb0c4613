#pragma once
// Keeps the signed-in user connected, for as long as the app runs: loads the
// subscription from the panel and turns it into nodes, starts (or
// hot-reloads) the core with them, polls the core's selector group until it
// answers, restores the saved node and proxy mode, gathers latencies and
// follows the automatic groups' current members, switches nodes, the system
// proxy and the enhanced (TUN) mode, and looks up the exit location.
//
// No widget and no toast: the home tab, the tray and the settings page are
// views that read the state below, listen to the signal of the concern they
// show and call the actions. Outcomes the user must hear about arrive on
// signal_failure() as translated texts.
#include <sigc++/sigc++.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/models/subscribe_data.h"
#include "app/runtime/clock.h"
#include "app/runtime/lifetime.h"
#include "app/runtime/task.h"
#include "app/runtime/timer.h"
#include "app/services/ip_location.h"
#include "app/services/singbox/node_record.h"

namespace app {

class PanelSession;
class Preferences;
class SingboxService;

// "address:port:protocol" of every node, sorted and joined by "|": the same
// servers in another order give the same key.
std::string nodeListKey(const NodeList& nodes);

// Preference keys the engine keeps.
inline constexpr std::string_view kSelectedNodeKey = "selected_node";
inline constexpr std::string_view kClashModeKey = "clash_mode";
inline constexpr std::string_view kCachedNodeTagsKey = "cached_node_tags";

class ConnectionController {
 public:
  using LatencyMap = std::map<std::string, std::optional<std::int64_t>>;
  using GroupNowMap = std::map<std::string, std::string>;
  using Tags = std::vector<std::string>;

  ConnectionController(SingboxService& core, PanelSession& panel, Preferences& preferences);
  ~ConnectionController();
  ConnectionController(const ConnectionController&) = delete;
  ConnectionController& operator=(const ConnectionController&) = delete;

  // Begins the work for the signed-in user: the saved node, the first
  // subscription load, the check for a core left running and the
  // core-restart hook. Later calls do nothing.
  void start();
  bool started() const { return started_; }
  // The user signs out: the work in flight is dropped, the desktop's proxy
  // is cleared and the core stopped (each whatever the other's outcome),
  // and the state is reset, so the next sign-in starts afresh. Never raises.
  Task<void> signOut();

  // --- Actions -------------------------------------------------------------
  // Loads the subscription and applies its nodes; completes when done.
  Task<void> refreshSubscription();
  // Starts a load unless the last one began under five minutes ago; true
  // when it started one.
  bool refreshIfStale();
  Task<void> selectNode(std::string tag);
  Task<void> toggleSystemProxy();
  Task<void> toggleTun();
  // "rule" or "global": sent to the running core (raises when it refuses),
  // then kept for every later start.
  Task<void> setMode(std::string mode);
  // The picker's speed test: a fresh test through `tag` (5-second limit);
  // the answer is kept like every other latency.
  Task<std::optional<std::int64_t>> testLatency(std::string tag);
  // Asks the running core which member each automatic group uses now.
  Task<void> refreshGroupNows();

  // --- State ---------------------------------------------------------------
  bool loading() const { return loading_; }
  const std::optional<std::string>& error() const { return error_; }
  const std::optional<SubscribeData>& subscription() const { return subscribe_; }
  // A reload runs while a subscription is already held.
  bool reloading() const { return reloading_; }
  const std::optional<std::string>& appliedNodesKey() const { return appliedNodesKey_; }
  const NodeList& nodes() const { return *nodes_; }
  const std::optional<std::string>& selectedNode() const { return selectedNode_; }
  const Tags& groupMembers() const { return groupMembers_; }
  const LatencyMap& latencies() const { return latencies_; }
  const GroupNowMap& groupNows() const { return groupNows_; }
  bool latencyLoading() const { return latencyLoading_; }
  bool coreRunning() const { return coreRunning_; }
  bool systemProxy() const { return systemProxy_; }
  bool tunEnabled() const;
  bool tunSwitching() const { return tunSwitching_; }
  // The traffic of the desktop goes through the core.
  bool protecting() const { return systemProxy_ || tunEnabled(); }
  const std::optional<IpLocation>& ipLocation() const { return ipLocation_; }
  int selectorEpoch() const { return selectorEpoch_; }

  static bool isGroupTag(std::string_view tag);
  // The node tags among the selector's members that `group` picks from.
  Tags groupMemberTags(std::string_view group) const;
  // What to show for `tag`: the latency of the member a group uses, its own,
  // or a group's best member.
  std::optional<std::int64_t> resolveLatency(const std::string& tag, const LatencyMap& latencies,
                                             const GroupNowMap& groupNows) const;

  // --- Signals, one per concern --------------------------------------------
  // loading, error, subscription, reloading
  sigc::signal<void()>& signal_subscription() { return subscriptionChanged_; }
  // coreRunning, systemProxy, tunEnabled, tunSwitching
  sigc::signal<void()>& signal_connection() { return connectionChanged_; }
  // selectedNode, groupMembers
  sigc::signal<void()>& signal_selection() { return selectionChanged_; }
  // The tags whose latency or current group member changed; an empty list
  // when only latencyLoading did.
  sigc::signal<void(const Tags&)>& signal_latencies() { return latenciesChanged_; }
  sigc::signal<void()>& signal_location() { return locationChanged_; }
  // A translated text the user must read (a failed enhanced-mode switch).
  sigc::signal<void(const std::string&)>& signal_failure() { return failure_; }
  // A translated text the user should know of that is no failure (the core
  // stopped and was started again).
  sigc::signal<void(const std::string&)>& signal_notice() { return notice_; }

 private:
  // View tests set the state without running the engine.
  friend class ConnectionControllerTestPeer;

  Task<void> _fetchSubscribe();
  Task<void> _fetchSelectorInfo();
  Task<void> _fetchCachedLatencies(Tags tags, int epoch);
  Task<void> _fetchGroupNows(int epoch);
  Task<void> _fetchIpLocation();
  Task<void> _syncConnectionStatus();
  Task<void> _onNodeSelected(std::string tag);
  Task<void> _toggleTunMode();
  Task<void> _toggleHttpProxy();

  bool aliveFor(int epoch) const;
  void setReloading(bool on);
  void setCoreRunning(bool running);
  void setTun(bool on);
  void setLatencyLoading(bool loading);
  // Keeps answers; tells the views of the tags whose value changed.
  void recordLatencies(const LatencyMap& answers);
  void onCoreRestarted();
  // The core ended without a stop: the desktop gets the user's proxy back,
  // the core one restart on the same ports, the proxy the app's again.
  Task<void> recoverFromCoreExit(std::string lastErrorLine);
  Task<bool> restoreSavedNode(int epoch, Tags members, std::string* now);
  Task<void> applyNodes(SharedNodeList nodes, std::string key);
  Task<void> measureAll(Tags tags, int epoch);
  Task<void> measureOne(std::string tag, int epoch);
  // Records the core's last delay for `tag`; true when it had one.
  Task<bool> fetchCachedOne(std::string tag, int epoch);

  SingboxService& core_;
  PanelSession& panel_;
  Preferences& preferences_;

  bool loading_ = true;
  std::optional<std::string> error_;
  std::optional<SubscribeData> subscribe_;
  bool reloading_ = false;
  std::optional<std::string> appliedNodesKey_;
  // Shared with the core service, which keeps it for restarts: one copy.
  SharedNodeList nodes_ = std::make_shared<const NodeList>();
  std::optional<std::string> selectedNode_;
  Tags groupMembers_;
  LatencyMap latencies_;
  GroupNowMap groupNows_;
  bool latencyLoading_ = false;
  bool coreRunning_ = false;
  bool systemProxy_ = false;
  bool tunSwitching_ = false;
  int selectorEpoch_ = 0;
  std::optional<Clock::TimePoint> lastRefresh_;
  std::optional<IpLocation> ipLocation_;
  bool started_ = false;
  // The silent update check runs once, whatever its outcome.
  bool updateChecked_ = false;

  sigc::signal<void()> subscriptionChanged_;
  sigc::signal<void()> connectionChanged_;
  sigc::signal<void()> selectionChanged_;
  sigc::signal<void(const Tags&)> latenciesChanged_;
  sigc::signal<void()> locationChanged_;
  sigc::signal<void(const std::string&)> failure_;
  sigc::signal<void(const std::string&)> notice_;

  Timer updateCheckTimer_;
  Timer ruleSetTimer_;
  // Last member: ends (and cancels the long waits) before the rest goes.
  Lifetime lifetime_;
};

}  // namespace app
