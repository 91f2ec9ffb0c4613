// The home tab's other roads: an account without a plan, the five-minute
// refresh rule, the notices timer, a failed enhanced-mode switch as the user
// sees it, and the picker's speed test.
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <fstream>

#include "app/platform/localization.h"
#include "app/platform/preferences.h"
#include "app/screens/dash/home/home_page.h"
#include "app/screens/dash/home/mode_tile.h"
#include "app/screens/dash/home/node_selector_card.h"
#include "app/screens/dash/home/node_selector_sheet.h"
#include "app/services/singbox/singbox_service.h"
#include "tests/screens/dash/home/home_tab_fixture.h"
#include "tests/support/connection_controller_peer.h"
#include "tests/support/loop.h"
#include "tests/support/run_task.h"
#include "tests/support/widget_tree.h"

namespace {

using namespace std::chrono_literals;
using app::HomePageState;
using app::SingboxService;
using app::tr;
using testing_support::runToEnd;

class HomeStatesTest : public home_test::HomeTabFixture {
 protected:
  void TearDown() override {
    if (!savedPath_.empty()) g_setenv("PATH", savedPath_.c_str(), TRUE);
    HomeTabFixture::TearDown();
  }

  template <class T>
  T& only() {
    // Hidden widgets are left out, so one that exists but is not on screen does not count as a
    // second match.
    auto found = testing_support::findWidgets(window(), [](Gtk::Widget& w) {
      return w.get_mapped() && dynamic_cast<T*>(&w) != nullptr;
    });
    EXPECT_EQ(found.size(), 1u);
    // With no match at(0) throws and ends the test there; with several, the failure is recorded
    // and the first one is returned.
    return *dynamic_cast<T*>(found.at(0));
  }

  // The tiles come in the order the tree search finds them, and the enhanced-mode test relies on
  // this: it takes index 1 as the enhanced-mode switch.
  std::vector<app::ModeTile*> tiles() {
    std::vector<app::ModeTile*> result;
    for (auto* w : testing_support::findWidgets(*topScreen(), [](Gtk::Widget& w) {
           return dynamic_cast<app::ModeTile*>(&w) != nullptr;
         })) {
      result.push_back(dynamic_cast<app::ModeTile*>(w));
    }
    return result;
  }

  std::size_t requestsTo(const std::string& path) const {
    std::size_t count = 0;
    // The comparison yields 0 or 1, so adding it counts the matching requests.
    for (const auto& request : panel.received()) count += request.path == path;
    return count;
  }

  // A pkexec on PATH that answers like the desktop's authorisation prompt.
  void fakePkexec(const std::string& script) {
    // The process id in the name keeps test processes that run side by side from overwriting each
    // other's script.
    const std::string bin = std::string(g_get_tmp_dir()) + "/home-states-bin-" + std::to_string(getpid());
    g_mkdir_with_parents(bin.c_str(), 0700);
    std::ofstream(bin + "/pkexec") << "#!/bin/sh\n" << script << "\n";
    // The temporary stream above is destroyed at the end of its statement, so the script is
    // written and closed by now. Without the execute bit the PATH search would pass over it.
    g_chmod((bin + "/pkexec").c_str(), 0755);
    // The old value must be saved before PATH is changed. Call this at most once per test, since a
    // second call would save the already extended PATH and TearDown would restore that.
    savedPath_ = g_getenv("PATH");
    // The directory goes first so that this script is found before a real pkexec.
    g_setenv("PATH", (bin + ":" + savedPath_).c_str(), TRUE);
  }

 private:
  std::string savedPath_;
};

TEST_F(HomeStatesTest, AnAccountWithoutAPlanStartsNoCoreAndSaysSo) {
  removeDemoPlan();
  open();
  auto& card = only<app::NodeSelectorCard>();
  EXPECT_EQ(card.mainLine(), tr("home.starting")) << "while the first load runs";
  ASSERT_TRUE(runUntil([&] { return engine().subscription().has_value(); }));
  EXPECT_FALSE(engine().subscription()->hasPlan());
  EXPECT_EQ(card.mainLine(), tr("home.no_subscription"));
  EXPECT_FALSE(card.tappable());
  for (auto* tile : tiles()) EXPECT_FALSE(tile->pressable().active()) << "no core, inert switches";
  runFor(10s);  // nothing may start later either
  EXPECT_FALSE(core().isRunning());
  EXPECT_FALSE(engine().coreRunning());
}

TEST_F(HomeStatesTest, RefreshReloadsOnlyAfterFiveMinutes) {
  removeDemoPlan();  // no core: only the panel requests matter here
  open();
  ASSERT_TRUE(runUntil([&] { return engine().subscription().has_value(); }));
  ASSERT_EQ(requestsTo("user/getSubscribe"), 1u);
  ASSERT_EQ(requestsTo("user/notice/fetch"), 1u);

  clock_.advance(std::chrono::minutes(4));
  state().refresh();
  testing_support::pumpFor(100ms);
  EXPECT_EQ(requestsTo("user/getSubscribe"), 1u) << "four minutes later: nothing";

  clock_.advance(std::chrono::minutes(1));
  state().refresh();
  ASSERT_TRUE(runUntil([&] { return requestsTo("user/notice/fetch") == 2u; }));
  EXPECT_EQ(requestsTo("user/getSubscribe"), 2u);
}

TEST_F(HomeStatesTest, TwoNoticesAdvanceEveryFourSecondsAndWrap) {
  removeDemoPlan();
  auto& notices = panel.state().notices;
  ASSERT_GE(notices.size(), 2u);
  for (auto& notice : notices) notice.show = false;
  notices[0].show = 1;
  notices[1].show = true;
  open();
  ASSERT_TRUE(runUntil([&] { return state().notices().size() == 2; }));

  // Stands for the carousel until it has a view of its own.
  Gtk::Label carousel("carousel");
  top<home_test::HomeScreen>()->home.pack_start(carousel, Gtk::PACK_SHRINK);
  carousel.show();
  std::vector<int> moves;
  state().setNoticeCarousel(&carousel, [&](int index) { moves.push_back(index); });
  ASSERT_TRUE(testing_support::pumpUntil([&] { return carousel.get_mapped(); }));

  clock_.advance(4s);
  clock_.advance(4s);
  state()._pauseNoticeTimer();
  clock_.advance(4s);
  state().resumeCarousel();
  clock_.advance(4s);
  EXPECT_EQ(moves, (std::vector<int>{1, 0, 1})) << "paused for one tick, wrapping from the last";
  state().setNoticeCarousel(nullptr, nullptr);
}

TEST_F(HomeStatesTest, OneNoticeRunsNoTimer) {
  removeDemoPlan();
  auto& notices = panel.state().notices;
  for (auto& notice : notices) notice.show = 0;
  notices[0].show = 1;
  open();
  ASSERT_TRUE(runUntil([&] { return state().notices().size() == 1; }));
  EXPECT_FALSE(state().noticeTimer().active());
}

TEST_F(HomeStatesTest, AFailedEnhancedModeSwitchFlipsTheTileBackWithAToast) {
  open();
  ASSERT_TRUE(runUntil([&] { return engine().coreRunning() && !engine().groupMembers().empty(); }));
  fakePkexec("sleep 0.3; echo 'Error executing command as another user: Request dismissed' >&2; exit 126");
  app::Pressable& tun = tiles().at(1)->pressable();
  ASSERT_EQ(tun.get_accessible()->get_role(), Atk::ROLE_TOGGLE_BUTTON);
  ASSERT_EQ(tun.checked(), false);
  click(tun);
  EXPECT_TRUE(tiles().at(1)->on()) << "the tile shows the new state at once";
  EXPECT_EQ(tun.checked(), true) << "and so do assistive tools";
  EXPECT_TRUE(tun.busy()) << "while the switch is on its way";
  ASSERT_TRUE(runUntil([&] { return !engine().tunSwitching(); }));
  testing_support::pumpFor(50ms);
  EXPECT_FALSE(tiles().at(1)->on());
  EXPECT_EQ(tun.checked(), false);
  EXPECT_FALSE(tun.busy());
  EXPECT_TRUE(toastShows(tr("home.admin_required")));
}

TEST_F(HomeStatesTest, SpeedTestShowsTheSpinnerThenTheNewLatencies) {
  open();
  ASSERT_TRUE(runUntil([&] {
    return engine().coreRunning() && !engine().groupMembers().empty() && !engine().latencyLoading();
  }));
  app::ConnectionControllerTestPeer(engine()).latencies().clear();
  click(only<app::NodeSelectorCard>().pressable());
  ASSERT_TRUE(runUntil([&] {
    return !testing_support::findWidgets(window(), [](Gtk::Widget& w) {
              return w.get_mapped() && dynamic_cast<app::NodeSelectorSheet*>(&w);
            }).empty();
  }));
  auto& sheet = only<app::NodeSelectorSheet>();
  runFor(1s);  // the slide ends
  EXPECT_TRUE(sheet.latencies().empty());

  click(sheet.speedTestButton());
  EXPECT_TRUE(sheet.testing());
  EXPECT_TRUE(sheet.spinnerShown()) << "the button gives way to the spinner";
  ASSERT_NE(sheet.barsFor(engine().groupMembers().front()), nullptr);
  EXPECT_TRUE(sheet.barsFor(engine().groupMembers().front())->loading());
  ASSERT_TRUE(runUntil([&] { return !sheet.testing(); }));
  EXPECT_FALSE(sheet.spinnerShown());

  EXPECT_EQ(sheet.latencies().size(), engine().groupMembers().size()) << "every member was tested";
  EXPECT_EQ(engine().latencies(), sheet.latencies()) << "the tab got the results too";
  const auto* bars = sheet.barsFor("🇯🇵 日本 02");
  ASSERT_NE(bars, nullptr);
  EXPECT_FALSE(bars->loading());
  EXPECT_GT(app::SignalBars::levelFor(static_cast<int>(engine().latencies().at("🇯🇵 日本 02").value_or(-1))), 0);
}

}  // namespace
