#pragma once
// Everything the home tab shows, and the engine behind it: the subscription
// loaded from the panel, the proxy core started (or hot-reloaded) with its
// nodes, the core's selector group polled until it answers, the saved node
// and proxy mode restored, latencies and the automatic groups' current
// members followed, node switches, the system-proxy and enhanced-mode
// switches, the exit location and the notices.
//
// The class is split over the files of this folder by concern: the engine
// (home_state.cpp), the connection card (home_connect.cpp), the node
// selector (home_nodes.cpp), the notices timer (home_notices.cpp) and the
// layout (home_layouts.cpp). Views read the fields and redraw on
// signal_changed(); every change of a field they show goes through
// viewUpdate().
#include <gtkmm.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/components/theme/color_scheme.h"
#include "app/models/subscribe_data.h"
#include "app/runtime/clock.h"
#include "app/runtime/lifetime.h"
#include "app/runtime/task.h"
#include "app/runtime/timer.h"
#include "app/services/ip_location.h"
#include "app/services/singbox/node_record.h"

namespace app {

class AnimationController;

struct WorldMapValues;

// The home tab's three arrangements, chosen from the window's shape.
enum class HomeLayoutKind { portrait, landscapePhone, landscapeTablet };

// "address:port:protocol" of every node, sorted and joined by "|": the same
// servers in another order give the same key.
std::string nodeListKey(const NodeList& nodes);

class HomePageState {
 public:
  using LatencyMap = std::map<std::string, std::optional<std::int64_t>>;
  using GroupNowMap = std::map<std::string, std::string>;

  // `page` is the tab's widget: the context of toasts and the one whose
  // presence on screen the notice carousel checks. `onOpenPlans` switches the
  // dashboard to its plans tab.
  HomePageState(Gtk::Widget& page, std::function<void()> onOpenPlans);
  ~HomePageState();
  HomePageState(const HomePageState&) = delete;
  HomePageState& operator=(const HomePageState&) = delete;

  // Begins the tab's work: lifecycle listener, saved node, the first loads
  // and the core-restart callback. Called once, when the tab is first built.
  void start();
  // Ends everything that could touch the tab later; the core keeps running.
  void dispose();
  // Whether the tab is still there (checked after every wait).
  bool shown() const { return lifetime_.alive(); }

  // --- Called by the dashboard -------------------------------------------
  // Reloads subscription and notices unless the last load is under five
  // minutes old.
  void refresh();
  void resumeCarousel() { _noticePaused = false; }
  void _pauseNoticeTimer() {
    noticeResume_.cancel();
    _noticePaused = true;
  }
  // Clears the pause 3 seconds later, if the tab is still there.
  void _resumeNoticeTimer();

  // --- Engine ------------------------------------------------------------
  Task<void> _fetchSubscribe();
  Task<void> _fetchSelectorInfo();
  Task<void> _fetchCachedLatencies(std::vector<std::string> tags, int epoch);
  Task<void> _fetchGroupNows(int epoch);
  Task<void> _fetchIpLocation();
  Task<void> _syncTrayState();
  Task<void> _syncConnectionStatus();
  Task<void> _fetchNotices();
  Task<void> _onNodeSelected(std::string tag);
  Task<void> _toggleTunMode();
  Task<void> _toggleHttpProxy();
  // The "already purchased" reload: _refreshing while it runs.
  Task<void> _manualRefresh();

  static bool _isGroupTag(std::string_view tag);
  std::vector<std::string> _groupMemberTags(std::string_view group) const;
  std::optional<std::int64_t> _resolveLatency(const std::string& tag, const LatencyMap& latencies,
                                              const GroupNowMap& groupNows) const;

  // --- Views ---------------------------------------------------------------
  // Runs `change` on the fields, then tells the views to redraw.
  void viewUpdate(const std::function<void()>& change);
  sigc::signal<void()>& signal_changed() { return changed_; }
  Gtk::Widget& page() { return page_; }
  const std::function<void()>& onOpenPlans() const { return onOpenPlans_; }

  // The carousel's view, while one is on the tab; the 4-second tick moves
  // it only while it is on screen.
  void setNoticeCarousel(Gtk::Widget* view, std::function<void(int index)> moveTo);
  // The cards, each a managed widget that follows signal_changed(); `s` is
  // the tab's scale factor.
  Gtk::Widget* _buildConnectCard(double s);
  Gtk::Widget* _buildNodeSelector(double s);
  Gtk::Widget* _buildSubscribeCard(double s);
  Gtk::Widget* _buildTabletSubscribeCards(double s);
  // The tab's content in one of the arrangements (managed).
  Gtk::Widget* _buildLayout(HomeLayoutKind kind, double s);
  Gtk::Widget* _buildPortrait(double s);
  Gtk::Widget* _buildLandscapePhone(double s);
  Gtk::Widget* _buildLandscapeTablet(double s);
  Gtk::Widget* _buildWorldMapBackground();
  // Portrait when not wider than high; landscape with a shortest side of
  // 600 or more is a tablet, else a phone.
  static HomeLayoutKind layoutFor(int width, int height);
  // The screen's shortest side / 400, kept within [1, 1.15].
  static double scaleFactor(int width, int height);
  // What the map shows: the exit location, and protected while the system
  // proxy or enhanced mode is on.
  WorldMapValues mapValues(double verticalOffset) const;
  Gtk::Widget* _buildNoticeCarousel(double s);
  Task<void> _showNoticeDetail(nlohmann::json notice);
  // The node picker sheet (the node card's tap action).
  Task<void> _showNodeSelector();
  Lifetime::Guard guard() const { return lifetime_.guard(); }

  // --- State (read by the views and the tests) ---------------------------
  bool _loading = true;
  std::optional<std::string> _error;
  std::optional<SubscribeData> _subscribe;
  std::optional<std::string> _appliedNodesKey;
  std::vector<nlohmann::json> _notices;
  int _noticeIndex = 0;
  Timer _noticeTimer;
  bool _noticePaused = false;
  std::optional<std::string> _selectedNode;
  std::vector<std::string> _groupMembers;
  LatencyMap _latencies;
  GroupNowMap _groupNows;
  NodeList _nodes;
  bool _coreRunning = false;
  bool _systemProxy = false;
  bool _latencyLoading = false;
  bool _refreshing = false;
  int _selectorEpoch = 0;
  std::optional<Clock::TimePoint> _lastRefresh;
  bool _tunSwitching = false;
  std::optional<IpLocation> _ipLocation;
  // Turns while a reload runs (the subscription card's refresh symbol).
  bool _refreshSpin = false;

 private:
  bool aliveFor(int epoch) const;
  void startRefreshSpin();
  void stopRefreshSpin();
  void onWindowVisibility(bool visible);
  void onCoreRestarted();
  void restartNoticeTimer();
  void advanceCarousel();
  Task<bool> restoreSavedNode(int epoch, std::vector<std::string> members, std::string* now);
  Task<void> applyNodes(NodeList nodes, std::string key);
  Task<void> measureAll(std::vector<std::string> tags, int epoch);
  Task<void> measureOne(std::string tag, int epoch);

  Gtk::Widget& page_;
  std::function<void()> onOpenPlans_;
  sigc::signal<void()> changed_;
  Lifetime lifetime_;
  Timer updateCheckTimer_;
  Timer ruleSetTimer_;
  Timer noticeResume_;
  int windowListener_ = 0;
  bool started_ = false;
  Gtk::Widget* carouselView_ = nullptr;
  std::function<void(int)> moveCarousel_;
};

}  // namespace app
