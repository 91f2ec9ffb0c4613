#pragma once
// The home tab's view model. The connection engine (ConnectionController,
// app-wide) holds the subscription, the core, the nodes, latencies and
// switches; this object keeps what only the tab needs — the notices and
// their carousel timer, the manual-refresh flag, the layouts — and builds
// the cards. Each card listens to the engine's signal of the concern it
// shows, so a latency answer redraws the views of that node only.
//
// The class is split over the files of this folder by concern: the tab's
// life and notices (home_state.cpp, home_notices.cpp), the connection card
// (home_connect.cpp), the node selector (home_nodes.cpp), the subscription
// cards (home_subscribe.cpp) and the layouts (home_layouts.cpp).
#include <gtkmm.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/runtime/lifetime.h"
#include "app/runtime/task.h"
#include "app/runtime/timer.h"
#include "app/services/connection/connection_controller.h"

namespace app {

class AppServices;
class PanelSession;
struct WorldMapValues;

// The home tab's three arrangements, chosen from the window's shape.
enum class HomeLayoutKind { portrait, landscapePhone, landscapeTablet };

class HomePageState {
 public:
  using LatencyMap = ConnectionController::LatencyMap;
  using GroupNowMap = ConnectionController::GroupNowMap;

  // `page` is the tab's widget: the context of toasts and the one whose
  // presence on screen the notice carousel checks. `onOpenPlans` switches the
  // dashboard to its plans tab.
  HomePageState(Gtk::Widget& page, AppServices& services, std::function<void()> onOpenPlans);
  ~HomePageState();
  HomePageState(const HomePageState&) = delete;
  HomePageState& operator=(const HomePageState&) = delete;

  // Begins the tab's work: lifecycle listener, the engine, the notices and
  // the engine's failure toasts. Called once, when the tab is first built.
  void start();
  // Ends everything that could touch the tab later; the engine keeps running.
  void dispose();
  // Whether the tab is still there (checked after every wait).
  bool shown() const { return lifetime_.alive(); }

  ConnectionController& engine() { return engine_; }
  const ConnectionController& engine() const { return engine_; }
  PanelSession& panel() { return panel_; }

  // --- Called by the dashboard -------------------------------------------
  // Reloads subscription and notices unless the last load is under five
  // minutes old.
  void refresh();
  void resumeCarousel() { noticePaused_ = false; }
  void _pauseNoticeTimer() {
    noticeResume_.cancel();
    noticePaused_ = true;
  }
  // Clears the pause 3 seconds later, if the tab is still there.
  void _resumeNoticeTimer();

  // --- The tab's own work --------------------------------------------------
  Task<void> _fetchNotices();
  // The "already purchased" reload: refreshing() while it runs.
  Task<void> _manualRefresh();
  bool refreshing() const { return refreshing_; }
  const std::vector<nlohmann::json>& notices() const { return notices_; }
  // Shows these notices and restarts the carousel's timer for them.
  void setNotices(std::vector<nlohmann::json> notices);
  int noticeIndex() const { return noticeIndex_; }
  void setNoticeIndex(int index);
  bool noticePaused() const { return noticePaused_; }
  const Timer& noticeTimer() const { return noticeTimer_; }
  // notices, noticeIndex
  sigc::signal<void()>& signal_notices() { return noticesChanged_; }
  // refreshing
  sigc::signal<void()>& signal_refreshing() { return refreshingChanged_; }

  // --- Views ---------------------------------------------------------------
  Gtk::Widget& page() { return page_; }
  const std::function<void()>& onOpenPlans() const { return onOpenPlans_; }
  Lifetime::Guard guard() const { return lifetime_.guard(); }

  // The carousel's view, while one is on the tab; the 4-second tick moves
  // it only while it is on screen.
  void setNoticeCarousel(Gtk::Widget* view, std::function<void(int index)> moveTo);
  // The cards, each a managed widget that follows the signals it shows; `s`
  // is the tab's scale factor.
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

 private:
  void onWindowVisibility(bool visible);
  void restartNoticeTimer();
  void advanceCarousel();

  Gtk::Widget& page_;
  ConnectionController& engine_;
  PanelSession& panel_;
  std::function<void()> onOpenPlans_;
  std::vector<nlohmann::json> notices_;
  int noticeIndex_ = 0;
  Timer noticeTimer_;
  bool noticePaused_ = false;
  bool refreshing_ = false;
  sigc::signal<void()> noticesChanged_;
  sigc::signal<void()> refreshingChanged_;
  sigc::connection failureToasts_;
  sigc::connection noticeToasts_;
  Timer noticeResume_;
  int windowListener_ = 0;
  bool started_ = false;
  Gtk::Widget* carouselView_ = nullptr;
  std::function<void(int)> moveCarousel_;
  Lifetime lifetime_;
};

}  // namespace app
