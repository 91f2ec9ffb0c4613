// Keyboard use of the screens: where the focus starts when a screen comes
// in, and that Tab goes round its controls in the order they are seen, top
// to bottom and left to right, with every control it reaches in view.
#include <gtest/gtest.h>

#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "app/platform/localization.h"
#include "app/screens/auth/login_screen.h"
#include "app/screens/dash/dashboard_screen.h"
#include "app/screens/dash/settings/password_sheet.h"
#include "app/screens/dash/settings/proxy/chain_proxy_editor.h"
#include "app/screens/dash/settings/wallet/redeem_sheet.h"
#include "tests/screens/screen_harness.h"
#include "tests/support/loop.h"
#include "tests/support/widget_tree.h"

namespace screen_test {
namespace {

using namespace std::chrono_literals;
using app::tr;
using testing_support::pumpFor;
using testing_support::pumpUntil;

class KeyboardOrderTest;

struct OrderCase {
  const char* name;
  std::function<void(KeyboardOrderTest&)> open;
  // The accessible name's translation key of the control that has the focus
  // once the screen is shown; none: any control of the screen.
  const char* firstFocusKey;
};
void PrintTo(const OrderCase& c, std::ostream* os) {
  *os << c.name;
}

struct Box {
  int x = 0, y = 0, width = 0, height = 0;
  bool overlaps(const Box& o) const {
    return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
  }
};

// One stop of the round: the control and where it was on the page when it
// had the focus.
struct Stop {
  Gtk::Widget* widget;
  Box seen;
};

class KeyboardOrderTest : public ScreenHarness, public ::testing::WithParamInterface<OrderCase> {
 public:
  void openSignIn() { showPage(std::make_unique<app::LoginScreen>(services())); }
  void openFromSignIn(const char* linkKey) {
    openSignIn();
    clickNamed(tr(linkKey));
    ASSERT_TRUE(pumpUntil([&] { return shell().navigator().depth() == 2; }));
    settle();
  }
  void openDashboard(int tab) {
    removeDemoPlan();
    signInDemoAccount();
    showPage(std::make_unique<app::DashboardScreen>(services()));
    auto* dashboard = top<app::DashboardScreen>();
    ASSERT_TRUE(pumpUntil(
        [&] { return dashboard->homePage().state().engine().subscription().has_value(); }));
    if (tab != app::DashboardScreen::kHome) {
      press(GDK_KEY_1 + static_cast<guint>(tab), GDK_CONTROL_MASK);
      // The keyboard starts on the new tab's first control.
      press(GDK_KEY_Tab);
    }
    pumpFor(200ms);
  }

 protected:
  // Where `widget` is on the page now.
  Box placeOf(Gtk::Widget& widget) {
    Box b;
    widget.translate_coordinates(*topScreen(), 0, 0, b.x, b.y);
    b.width = widget.get_allocated_width();
    b.height = widget.get_allocated_height();
    return b;
  }
  // The controls Tab visits from the focused one on, once round (or until
  // `limit` presses).
  std::vector<Stop> tabRound(int limit = 60) {
    std::vector<Stop> round;
    for (int i = 0; i < limit; ++i) {
      Gtk::Widget* focus = window().get_focus();
      if (focus == nullptr || (!round.empty() && focus == round.front().widget)) break;
      pumpFor(30ms);  // the list has scrolled to it
      round.push_back({focus, placeOf(*focus)});
      press(GDK_KEY_Tab);
    }
    return round;
  }
  std::string describe(Gtk::Widget& widget) {
    const Box b = placeOf(widget);
    std::ostringstream out;
    out << G_OBJECT_TYPE_NAME(widget.gobj()) << " \"" << widget.get_accessible()->get_name()
        << "\" at (" << b.x << ", " << b.y << ")";
    return out.str();
  }
};

TEST_P(KeyboardOrderTest, StartsOnTheFirstFieldAndTabFollowsWhatIsSeen) {
  GetParam().open(*this);
  if (HasFatalFailure()) return;
  Gtk::Widget* first = window().get_focus();
  ASSERT_NE(first, nullptr) << "nothing has the keyboard focus";
  EXPECT_TRUE(first->is_ancestor(*topScreen())) << "the focus is on the screen that shows";
  if (const char* key = GetParam().firstFocusKey) {
    EXPECT_EQ(first->get_accessible()->get_name(), tr(key));
  }

  std::vector<Stop> round = tabRound();
  ASSERT_GE(round.size(), 2u);

  // Each control shows when it has the focus, not under the floating tab bar.
  const Box page = placeOf(*topScreen());
  const auto bars = testing_support::findWidgets(
      *topScreen(), [](Gtk::Widget& w) { return dynamic_cast<app::TabBar*>(&w) != nullptr; });
  for (const Stop& stop : round) {
    EXPECT_TRUE(stop.seen.overlaps(page)) << describe(*stop.widget) << " is out of view";
    for (Gtk::Widget* bar : bars) {
      if (stop.widget->is_ancestor(*bar)) continue;
      EXPECT_FALSE(stop.seen.overlaps(placeOf(*bar)))
          << describe(*stop.widget) << " is under the tab bar";
    }
  }

  // Tab goes round: read the order from the control at the top left, with
  // every control where it is now (one scroll offset for all). The tab bar
  // floats at the bottom over the scrolling page: its stop comes after all
  // of the page.
  auto inBar = [&](const Stop& stop) {
    return std::any_of(bars.begin(), bars.end(),
                       [&](Gtk::Widget* bar) { return stop.widget->is_ancestor(*bar); });
  };
  std::vector<Box> places;
  for (const Stop& stop : round) places.push_back(placeOf(*stop.widget));
  std::size_t start = round.size();
  for (std::size_t i = 0; i < round.size(); ++i) {
    if (inBar(round[i])) continue;
    if (start == round.size() ||
        std::pair(places[i].y, places[i].x) < std::pair(places[start].y, places[start].x)) {
      start = i;
    }
  }
  ASSERT_LT(start, round.size()) << "no control of the page itself takes the focus";
  std::size_t previous = start;
  bool barReached = false;
  for (std::size_t k = 1; k < round.size(); ++k) {
    const std::size_t i = (start + k) % round.size();
    if (inBar(round[i])) {
      barReached = true;
      continue;
    }
    EXPECT_FALSE(barReached) << describe(*round[i].widget) << " comes after the tab bar";
    const Box& a = places[previous];
    const Box& b = places[i];
    // Above the previous control, or left of it in the same row, is out of order.
    const bool above = b.y + b.height <= a.y;
    const bool sameRow = b.y < a.y + a.height && a.y < b.y + b.height;
    const bool left = sameRow && b.x + b.width <= a.x;
    EXPECT_FALSE(above || left) << describe(*round[i].widget) << " comes after "
                                << describe(*round[previous].widget);
    previous = i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, KeyboardOrderTest,
    ::testing::Values(
        OrderCase{"SignIn", [](KeyboardOrderTest& t) { t.openSignIn(); }, "auth.email_hint"},
        OrderCase{"Registration",
                  [](KeyboardOrderTest& t) { t.openFromSignIn("auth.no_account_question"); },
                  "auth.email_hint"},
        OrderCase{"PasswordReset",
                  [](KeyboardOrderTest& t) { t.openFromSignIn("auth.forgot_password_question"); },
                  "auth.email_hint"},
        OrderCase{"HomeTab",
                  [](KeyboardOrderTest& t) { t.openDashboard(app::DashboardScreen::kHome); },
                  nullptr},
        OrderCase{"PlansTab",
                  [](KeyboardOrderTest& t) { t.openDashboard(app::DashboardScreen::kPlans); },
                  nullptr},
        OrderCase{"SettingsTab",
                  [](KeyboardOrderTest& t) { t.openDashboard(app::DashboardScreen::kSettings); },
                  nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

struct FormSheetCase {
  const char* name;
  std::function<app::Task<void>(Gtk::Widget& context, app::AppServices& services)> open;
  const char* firstFieldKey;  // the accessible name's translation key of its first field
};
void PrintTo(const FormSheetCase& c, std::ostream* os) {
  *os << c.name;
}

app::Task<void> openChainProxyEditor(Gtk::Widget& context) {
  auto editing = app::ChainProxyEditor::show(context, std::nullopt, {}, {});
  co_await editing;
}

class FormSheetFocusTest : public ScreenHarness,
                           public ::testing::WithParamInterface<FormSheetCase> {};

TEST_P(FormSheetFocusTest, OpensOnItsFirstFieldAndEscapeGivesTheFocusBack) {
  signInDemoAccount();
  auto page = std::make_unique<app::Screen>();
  auto* opener = Gtk::make_managed<Gtk::Button>("Open");
  page->pack_start(*opener, Gtk::PACK_SHRINK);
  page->show_all();
  showPage(std::move(page));
  opener->grab_focus();

  app::Task<void> shown = GetParam().open(*opener, services());
  advance(300ms);
  Gtk::Widget* focus = window().get_focus();
  ASSERT_NE(focus, nullptr);
  EXPECT_TRUE(dynamic_cast<Gtk::Entry*>(focus) != nullptr) << G_OBJECT_TYPE_NAME(focus->gobj());
  EXPECT_EQ(focus->get_accessible()->get_name(), tr(GetParam().firstFieldKey));

  press(GDK_KEY_Escape);
  advance(300ms);
  EXPECT_TRUE(shown.done());
  EXPECT_EQ(window().get_focus(), opener);
}

INSTANTIATE_TEST_SUITE_P(Sheets, FormSheetFocusTest,
                         ::testing::Values(FormSheetCase{"ChangePassword",
                                                         [](Gtk::Widget& c, app::AppServices& s) {
                                                           return app::_showChangePasswordSheet(
                                                               c, s.panel().client());
                                                         },
                                                         "settings.old_password"},
                                           FormSheetCase{"RedeemGiftCard",
                                                         [](Gtk::Widget& c, app::AppServices& s) {
                                                           return app::showRedeemSheet(
                                                               c, s.panel().client(), [] {});
                                                         },
                                                         "redeem.code_hint"},
                                           FormSheetCase{"ChainProxyEditor",
                                                         [](Gtk::Widget& c, app::AppServices&) {
                                                           return openChainProxyEditor(c);
                                                         },
                                                         "chain.name"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace screen_test
