// The dashboard's tabs: which page shows, what the home tab is told when
// the user moves between tabs, and how the tab bar marks the selected tab.
#include "app/screens/dash/dashboard_screen.h"

#include <gtest/gtest.h>

#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "app/platform/localization.h"
#include "tests/screens/screen_harness.h"
#include "tests/support/loop.h"

namespace screen_test {
namespace {

using namespace std::chrono_literals;
using app::DashboardScreen;
using app::tr;
using testing_support::pumpFor;
using testing_support::pumpUntil;

// The order is the contract: tapTab and the page loop index this array with the same numbers as
// kHome, kPlans and kSettings, so a moved entry would tap one tab and check another.
const char* const kTabKeys[] = {"tab.home", "tab.purchase", "tab.settings"};

// Without a plan the home tab loads the subscription but starts no core.
class SignedInWithoutPlan : public ScreenHarness {
 protected:
  void SetUp() override {
    ScreenHarness::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    removeDemoPlan();
    signInDemoAccount();
  }
};

class DashboardTest : public SignedInWithoutPlan {
 protected:
  void SetUp() override {
    SignedInWithoutPlan::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    showPage(std::make_unique<DashboardScreen>(services()));
    dashboard = top<DashboardScreen>();
    home = &dashboard->homePage().state();
    ASSERT_TRUE(pumpUntil([&] { return home->engine().subscription().has_value(); }))
        << "the home tab's first load never ended";
    ASSERT_EQ(subscriptionLoads(), 1);
  }

  // Counts what the panel received, so a reload shows up here whatever the controller's own fields
  // say.
  int subscriptionLoads() {
    return static_cast<int>(
        std::count_if(panel.received().begin(), panel.received().end(),
                      [](const auto& r) { return r.path == "user/getSubscribe"; }));
  }
  // Pumping runs the main loop but does not move the clock that advance() drives, which is why the
  // easing test still reads a scale of 1.0 right after a tap.
  void tapTab(int index) {
    clickNamed(tr(kTabKeys[index]));
    pumpFor(50ms);
  }

  DashboardScreen* dashboard = nullptr;
  app::HomePageState* home = nullptr;
};

TEST_F(DashboardTest, TappingTheSelectedTabAgainRefreshesNothing) {
  // Long enough that coming back to home would reload.
  advance(301s);
  tapTab(DashboardScreen::kHome);
  pumpFor(200ms);
  EXPECT_EQ(dashboard->selectedIndex(), DashboardScreen::kHome);
  EXPECT_EQ(subscriptionLoads(), 1);
  EXPECT_FALSE(home->noticePaused());
}

TEST_F(DashboardTest, LeavingForAnyOtherTabPausesTheNoticeCarousel) {
  tapTab(DashboardScreen::kSettings);
  EXPECT_EQ(dashboard->selectedIndex(), DashboardScreen::kSettings);
  EXPECT_TRUE(home->noticePaused());

  // Resumed meanwhile: moving on from settings to plans pauses it again,
  // though home was not the tab the user left.
  home->resumeCarousel();
  tapTab(DashboardScreen::kPlans);
  EXPECT_EQ(dashboard->selectedIndex(), DashboardScreen::kPlans);
  EXPECT_TRUE(home->noticePaused());
  EXPECT_EQ(subscriptionLoads(), 1) << "leaving home reloads nothing";
}

struct ReturnCase {
  const char* name;
  std::chrono::seconds away;
  // Includes the load made in SetUp, so 1 stands for no reload.
  int loadsAfter;
};

class ReturnHomeTest : public DashboardTest, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(ReturnHomeTest, ReloadsOnlyWhenTheLastLoadIsFiveMinutesOldAndAlwaysResumesTheCarousel) {
  tapTab(DashboardScreen::kPlans);
  ASSERT_TRUE(home->noticePaused());
  advance(GetParam().away);
  tapTab(DashboardScreen::kHome);
  EXPECT_EQ(dashboard->selectedIndex(), DashboardScreen::kHome);
  EXPECT_FALSE(home->noticePaused());
  EXPECT_TRUE(pumpUntil([&] { return subscriptionLoads() == GetParam().loadsAfter; }));
  pumpFor(200ms);
  EXPECT_EQ(subscriptionLoads(), GetParam().loadsAfter);
}

// The two rows sit on either side of the limit, which is inclusive: 299 s keeps the old data,
// exactly 300 s reloads.
INSTANTIATE_TEST_SUITE_P(Cases, ReturnHomeTest,
                         ::testing::Values(ReturnCase{"within299Seconds", 299s, 1},
                                           ReturnCase{"after300Seconds", 300s, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DashboardTest, OpenPlansFromHomeOnlySwitchesTheTab) {
  home->onOpenPlans()();
  pumpFor(50ms);
  EXPECT_EQ(dashboard->selectedIndex(), DashboardScreen::kPlans);
  EXPECT_TRUE(dashboard->tabBar().cell(DashboardScreen::kPlans).selected());
  EXPECT_FALSE(dashboard->tabBar().cell(DashboardScreen::kHome).selected());
  EXPECT_TRUE(dashboard->purchasePage().get_mapped());
  EXPECT_FALSE(home->noticePaused()) << "the steps of a tap are not run";
}

TEST_F(DashboardTest, PagesAreBuiltOnceAndOnlyTheSelectedOneIsShown) {
  // Addresses are taken before the first switch and compared after the last, so a page rebuilt on
  // the way would be noticed.
  Gtk::Widget* const pages[] = {&dashboard->homePage(), &dashboard->purchasePage(),
                                &dashboard->settingsPage()};
  app::HomePageState* const state = &dashboard->homePage().state();
  // From home this goes forward, back and across, never to the tab already selected. It returns to
  // home once without advancing the clock, so the load count stays at 1.
  for (int index : {1, 2, 0, 2, 1}) {
    tapTab(index);
    ASSERT_EQ(dashboard->selectedIndex(), index);
    for (int page = 0; page < 3; ++page) {
      EXPECT_EQ(pages[page]->get_mapped(), page == index) << "tab " << index << ", page " << page;
    }
  }
  EXPECT_EQ(&dashboard->homePage(), pages[0]);
  EXPECT_EQ(&dashboard->purchasePage(), pages[1]);
  EXPECT_EQ(&dashboard->settingsPage(), pages[2]);
  EXPECT_EQ(&dashboard->homePage().state(), state) << "the home tab kept its state";
  EXPECT_EQ(subscriptionLoads(), 1);
}

TEST_F(DashboardTest, TheSelectedCellGrowsAndTurnsSemiBoldEasingOutOver200ms) {
  app::TabBar& bar = dashboard->tabBar();
  // Resting values are 1.15 and 600 for the selected cell, 1.0 and 400 for the others; the
  // animation has to travel between exactly these.
  ASSERT_DOUBLE_EQ(bar.cell(0).iconScale(), 1.15);
  ASSERT_EQ(bar.cell(0).labelWeight(), 600);
  tapTab(DashboardScreen::kPlans);
  EXPECT_DOUBLE_EQ(bar.cell(1).iconScale(), 1.0) << "no time has passed yet";

  advance(100ms);
  const double half = bar.cell(1).iconScale();
  // Halfway through the 200 ms a linear change would stand at 1.0 + 0.15 / 2 = 1.075, so anything
  // above that has covered more than half the distance.
  EXPECT_GT(half, 1.075) << "ahead of a straight line: easing out";
  EXPECT_LT(half, 1.15);
  EXPECT_GT(bar.cell(1).labelWeight(), 400);
  EXPECT_LT(bar.cell(0).iconScale(), 1.15);

  advance(100ms);
  EXPECT_DOUBLE_EQ(bar.cell(1).iconScale(), 1.15);
  EXPECT_EQ(bar.cell(1).labelWeight(), 600);
  EXPECT_DOUBLE_EQ(bar.cell(0).iconScale(), 1.0);
  EXPECT_EQ(bar.cell(0).labelWeight(), 400);
  EXPECT_DOUBLE_EQ(bar.cell(2).iconScale(), 1.0) << "untouched";
}

// Lists scroll under the floating bar and its cells animate: its blurred
// shadow is rendered once, not at every frame.
TEST_F(DashboardTest, TheTabBarRendersItsSurfaceOnceWhileItsCellsAnimate) {
  app::TabBar& bar = dashboard->tabBar();
  advance(300ms);
  ASSERT_GE(bar.surfaceRenders(), 1) << "the bar paints its surface";
  const int before = bar.surfaceRenders();
  int frames = 0;
  bar.signal_draw().connect([&frames](const Cairo::RefPtr<Cairo::Context>&) {
    ++frames;
    return false;
  }, false);
  tapTab(DashboardScreen::kPlans);
  for (int step = 0; step < 4; ++step) advance(50ms);
  EXPECT_GT(frames, 1) << "the cells' animation repaints the bar";
  EXPECT_EQ(bar.surfaceRenders(), before);
}

struct TabKey {
  guint keyval;
  GdkModifierType modifiers = GdkModifierType(0);
};
struct TabKeysCase {
  const char* name;
  bool fromTheTabBar;  // the home tab's cell has the focus first
  std::vector<TabKey> keys;
  int selected;
};
void PrintTo(const TabKeysCase& c, std::ostream* os) {
  *os << c.name;
}

class TabKeysTest : public DashboardTest, public ::testing::WithParamInterface<TabKeysCase> {};

TEST_P(TabKeysTest, SwitchTabsAsATapDoes) {
  const TabKeysCase& c = GetParam();
  app::TabBar& bar = dashboard->tabBar();
  if (c.fromTheTabBar) bar.cell(DashboardScreen::kHome).target().grab_focus();
  for (const TabKey& k : c.keys) press(k.keyval, k.modifiers);
  pumpFor(50ms);
  EXPECT_EQ(dashboard->selectedIndex(), c.selected);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(bar.cell(i).selected(), i == c.selected) << "cell " << i;
  }
  EXPECT_EQ(home->noticePaused(), c.selected != DashboardScreen::kHome) << "the steps of a tap ran";
  if (c.fromTheTabBar) {
    EXPECT_TRUE(bar.cell(c.selected).target().has_focus()) << "the focus moved with the tab";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TabKeysTest,
    ::testing::Values(
        TabKeysCase{"Ctrl2", false, {{GDK_KEY_2, GDK_CONTROL_MASK}}, DashboardScreen::kPlans},
        TabKeysCase{"Ctrl3", false, {{GDK_KEY_3, GDK_CONTROL_MASK}}, DashboardScreen::kSettings},
        TabKeysCase{"Ctrl3ThenCtrl1",
                    false,
                    {{GDK_KEY_3, GDK_CONTROL_MASK}, {GDK_KEY_1, GDK_CONTROL_MASK}},
                    DashboardScreen::kHome},
        // The keypad gives digits with Num Lock on.
        TabKeysCase{"CtrlKeypad2",
                    false,
                    {{GDK_KEY_KP_2, GdkModifierType(GDK_CONTROL_MASK | GDK_MOD2_MASK)}},
                    DashboardScreen::kPlans},
        TabKeysCase{"PlainDigitDoesNothing", false, {{GDK_KEY_2}}, DashboardScreen::kHome},
        TabKeysCase{
            "Ctrl2FromTheTabBar", true, {{GDK_KEY_2, GDK_CONTROL_MASK}}, DashboardScreen::kPlans},
        TabKeysCase{"RightOnTheTabBar", true, {{GDK_KEY_Right}}, DashboardScreen::kPlans},
        TabKeysCase{"LeftWrapsToTheLastTab", true, {{GDK_KEY_Left}}, DashboardScreen::kSettings},
        TabKeysCase{"EndOnTheTabBar", true, {{GDK_KEY_End}}, DashboardScreen::kSettings},
        TabKeysCase{"RightTwiceThenHome",
                    true,
                    {{GDK_KEY_Right}, {GDK_KEY_Right}, {GDK_KEY_Home}},
                    DashboardScreen::kHome}),
    [](const auto& info) { return std::string(info.param.name); });

// Built by hand rather than through the fixture above, which waits for the
// whole start: these look at the dashboard's first turns.
class DashboardStartTest : public SignedInWithoutPlan {
 protected:
  void SetUp() override {
    SignedInWithoutPlan::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    shell().navigator().replaceAll(std::make_unique<DashboardScreen>(services()));
    dashboard = top<DashboardScreen>();
  }

  template <class Page>
  int built() const {
    int count = 0;
    std::vector<Gtk::Widget*> open{dashboard};
    while (!open.empty()) {
      Gtk::Widget* widget = open.back();
      open.pop_back();
      if (dynamic_cast<Page*>(widget)) ++count;
      if (auto* container = dynamic_cast<Gtk::Container*>(widget)) {
        for (Gtk::Widget* child : container->get_children()) open.push_back(child);
      }
    }
    return count;
  }
  bool allBuilt() const { return built<app::PurchasePage>() == 1 && built<app::SettingsPage>() == 1; }

  DashboardScreen* dashboard = nullptr;
};

TEST_F(DashboardStartTest, TheFirstFrameCarriesTheHomeTabAloneAndTheOtherTabsFollowUntapped) {
  struct FirstPaint {
    DashboardScreen* dashboard;
    std::optional<bool> homeArranged;
    int otherTabs = -1;
  } first{dashboard};
  GdkFrameClock* clock = gdk_window_get_frame_clock(window().get_window()->gobj());
  const gulong handler = g_signal_connect(
      clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer data) {
        auto* seen = static_cast<FirstPaint*>(data);
        if (seen->homeArranged || !seen->dashboard->homePage().get_mapped()) return;
        seen->homeArranged = seen->dashboard->homePage().layout().has_value();
        int others = 0;
        for (Gtk::Widget* page : seen->dashboard->homePage().get_parent()->get_children()) {
          if (page != &seen->dashboard->homePage()) ++others;
        }
        seen->otherTabs = others;
      }),
      &first);
  const bool settled = pumpUntil([&] { return first.homeArranged.has_value() && allBuilt(); });
  g_signal_handler_disconnect(clock, handler);
  ASSERT_TRUE(settled) << "painted: " << first.homeArranged.has_value() << ", plans "
                       << built<app::PurchasePage>() << ", settings " << built<app::SettingsPage>();
  EXPECT_TRUE(*first.homeArranged) << "the home tab's cards are in its first frame";
  EXPECT_EQ(first.otherTabs, 0) << "the hidden tabs wait until the home tab has shown";
  EXPECT_EQ(dashboard->selectedIndex(), DashboardScreen::kHome);
  EXPECT_TRUE(dashboard->homePage().get_mapped());
  EXPECT_FALSE(dashboard->purchasePage().get_mapped());
  EXPECT_FALSE(dashboard->settingsPage().get_mapped());
}

TEST_F(DashboardStartTest, ATabAskedForBeforeItsTurnIsBuiltAtOnceAndOnlyOnce) {
  ASSERT_EQ(built<app::PurchasePage>(), 0);
  ASSERT_TRUE(dashboard->onShortcut(GDK_KEY_3, GDK_CONTROL_MASK));
  EXPECT_EQ(dashboard->selectedIndex(), DashboardScreen::kSettings);
  EXPECT_EQ(built<app::SettingsPage>(), 1);
  settle();
  EXPECT_TRUE(dashboard->settingsPage().get_mapped());
  ASSERT_TRUE(pumpUntil([&] { return allBuilt(); }));
  pumpFor(100ms);
  EXPECT_EQ(built<app::SettingsPage>(), 1);
  EXPECT_EQ(built<app::PurchasePage>(), 1);
  EXPECT_TRUE(dashboard->settingsPage().get_mapped()) << "the tab built later did not take the screen";
}

}  // namespace
}  // namespace screen_test
