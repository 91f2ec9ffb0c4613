/*
 * Shows toasts over the harness's page and checks how long they stay, how they stack, how a tap
 * removes them, how long text is cut and which colours they use. A toast enters over 260 ms, stays
 * until its display time is up, counted from when it was shown, and leaves over 200 ms. Tests step
 * the manual clock around these limits and read the opacity of the entry that holds the card. A
 * card is found by its accessible name, so a test needs only the message it showed.
 */
#include <gtest/gtest.h>

#include "app/components/kit/icon.h"
#include "app/components/shell/app_toast.h"
#include "app/components/shell/clamped_text.h"
#include "app/components/shell/toast_layer.h"
#include "app/components/theme/theme.h"
#include "app/services/theme_prefs.h"
#include "tests/components/shell/shell_harness.h"
#include "tests/support/loop.h"

namespace shell_test {
namespace {

using namespace std::chrono_literals;

class ToastTest : public ShellHarness {
 protected:
  app::ToastLayer& toasts() { return shell().toasts(); }

  std::vector<Gtk::Widget*> cards() {
    return find(view(), [](Gtk::Widget& w) { return hasClass(w, "oc-toast"); });
  }
  // The card showing `message`, found by the name assistive tools read;
  // fails the test when there is none.
  Gtk::Widget& card(const std::string& message) {
    // The name is on the card's parent, not on the card itself. With equal messages the first
    // match in tree order wins.
    for (auto* c : cards()) {
      AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(c->get_parent()->gobj()));
      if (atk_object_get_name(accessible) == message) return *c;
    }
    ADD_FAILURE() << "no toast reads " << message;
    // There is no card to refer to, so the view stands in and the recorded failure explains what
    // follows.
    return view();
  }
  static std::string backgroundOf(Gtk::Widget& widget) {
    GtkStyleContext* style = gtk_widget_get_style_context(widget.gobj());
    GdkRGBA* background = nullptr;
    gtk_style_context_get(style, gtk_style_context_get_state(style), "background-color",
                          &background, nullptr);
    // Gives the caller a readable word to compare when the style yields no colour.
    if (background == nullptr) return "none";
    std::string text = Gdk::RGBA(background, true).to_string();
    gdk_rgba_free(background);
    // The colour was allocated for this call, so it is freed once the text has been made from a
    // copy.
    return text;
  }
  // The overlay entry a card sits in: what slides and fades.
  static Gtk::Widget& entryOf(Gtk::Widget& card) { return *card.get_parent()->get_parent(); }
};

struct KindCase {
  const char* name;
  // Points to one of the AppToast functions, so one test body can run for each kind.
  void (*show)(Gtk::Widget&, const std::string&);
  std::chrono::milliseconds duration;
};
// Test names and failure messages show the case by its name.
void PrintTo(const KindCase& c, std::ostream* os) {
  *os << c.name;
}

class ToastDurationTest : public ToastTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(ToastDurationTest, StaysFullyShownForItsDurationThenLeaves) {
  const KindCase& kind = GetParam();
  kind.show(*page_, "Saved");
  ASSERT_EQ(toasts().count(), 1u);
  // The entry exists only while the toast does, so it must not be read once the count has dropped.
  Gtk::Widget& entry = entryOf(card("Saved"));
  advance(260ms);
  EXPECT_DOUBLE_EQ(entry.get_opacity(), 1.0) << "entrance over after 260 ms";

  // Stops 1 ms short: for 3000 ms this adds 2739 to the 260 already passed and gives 2999.
  advance(kind.duration - 261ms);
  EXPECT_EQ(toasts().count(), 1u);
  EXPECT_DOUBLE_EQ(entry.get_opacity(), 1.0) << "still fully shown 1 ms before its time";

  // For 3000 ms the clock now stands at 3100, which is 100 ms into the 200 ms of leaving.
  advance(101ms);  // its time, and half of the leaving animation
  ASSERT_EQ(toasts().count(), 1u) << "leaves with an animation, not at once";
  EXPECT_LT(entry.get_opacity(), 1.0);

  // Completes the leaving at 3200 ms, when both the count and the widgets must be gone.
  advance(100ms);
  EXPECT_EQ(toasts().count(), 0u);
  EXPECT_TRUE(cards().empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, ToastDurationTest,
                         ::testing::Values(KindCase{"success", &app::AppToast::success, 3000ms},
                                           KindCase{"info", &app::AppToast::info, 3000ms},
                                           KindCase{"error", &app::AppToast::error, 4000ms}),
                         [](const auto& info) { return std::string(info.param.name); });

// The errors are shown at 0 and 500 ms and last 4000 ms each, so they should be gone at 4200 and
// 4700 ms.
TEST_F(ToastTest, TwoErrorsStackAtOnePlaceAndEachLeavesOnItsOwnTimer) {
  app::AppToast::error(*page_, "First failure");
  advance(500ms);
  app::AppToast::error(*page_, "Second failure");
  advance(300ms);
  ASSERT_EQ(toasts().count(), 2u);
  Gtk::Widget& first = card("First failure");
  Gtk::Widget& second = card("Second failure");
  EXPECT_EQ(entryOf(first).get_allocation(), entryOf(second).get_allocation())
      << "both cards at the same place";

  // Moves from 800 to 4200 ms. The second toast is then 3700 ms old and still has 300 ms to stay.
  advance(4000ms - 800ms + 200ms);  // the first one's time and its leaving
  ASSERT_EQ(toasts().count(), 1u);
  // Compares addresses, so the card that stayed must be the same widget and not a rebuilt one.
  EXPECT_EQ(&card("Second failure"), &second);

  // Reaches 4700 ms: the rest of the second toast's time and its leaving.
  advance(500ms);
  EXPECT_EQ(toasts().count(), 0u);
}

TEST_F(ToastTest, TheLaterToastLiesOverTheEarlierAndTakesTheTap) {
  app::AppToast::info(*page_, "Older");
  app::AppToast::info(*page_, "Newer");
  advance(260ms);
  // Both cards lie at the same place, so the centre of one is also over the other and the upper
  // one gets the click.
  click(card("Newer"));
  advance(200ms);
  ASSERT_EQ(toasts().count(), 1u);
  EXPECT_EQ(cards().size(), 1u);
  // The lookup is itself the check, as it records a failure when the older card is missing.
  card("Older");
}

TEST_F(ToastTest, ATapDismissesWithTheLeavingAnimation) {
  app::AppToast::success(*page_, "Copied");
  // Well past the entrance, so leaving starts from full opacity and takes its whole 200 ms.
  advance(500ms);
  Gtk::Widget& entry = entryOf(card("Copied"));
  click(card("Copied"));
  EXPECT_EQ(toasts().count(), 1u) << "removed only after the leaving animation";
  advance(100ms);
  EXPECT_EQ(toasts().count(), 1u);
  EXPECT_GT(entry.get_opacity(), 0.0);
  EXPECT_LT(entry.get_opacity(), 1.0);
  advance(100ms);
  EXPECT_EQ(toasts().count(), 0u);
  // A timer left behind would fire later for a toast that is already gone.
  EXPECT_EQ(clock_.pendingTimers(), 0u) << "its display timer was cancelled";
}

TEST_F(ToastTest, ATapWhileEnteringTurnsItRoundAtOnce) {
  app::AppToast::success(*page_, "Copied");
  advance(100ms);  // 100 of the 260 ms entrance
  Gtk::Widget& entry = entryOf(card("Copied"));
  // Kept as a number, because the entry's opacity changes as soon as the clock moves on.
  const double shownAtTap = entry.get_opacity();
  ASSERT_GT(shownAtTap, 0.0);
  ASSERT_LT(shownAtTap, 1.0);
  // The click itself takes no time on the manual clock, so the toast turns round at exactly 100
  // ms.
  click(card("Copied"));
  advance(20ms);
  EXPECT_LT(entry.get_opacity(), shownAtTap) << "fading out, not finishing the entrance";
  // Backwards from 100/260 of the way takes that share of 200 ms (77 ms).
  advance(60ms);
  EXPECT_EQ(toasts().count(), 0u);
}

TEST_F(ToastTest, TheRestOfTheViewTakesClicksBesideAndBelowTheCards) {
  pageButton_->set_valign(Gtk::ALIGN_FILL);  // the page's button fills the page
  app::AppToast::info(*page_, "Over the page");
  advance(260ms);
  Gtk::Widget& shown = card("Over the page");
  int x = 0, y = 0;
  // Gives the card's left edge and vertical middle in view coordinates, the base for both clicks.
  ASSERT_TRUE(shown.translate_coordinates(view(), 0, shown.get_allocated_height() / 2, x, y));
  clickView(x - 10, y);  // in the side margin, where the shadow is
  // As `y` is the middle, adding a full height goes past the lower edge: a card 40 px high with
  // its middle at 40 ends at 60, and the click is at 90.
  clickView(view().get_allocated_width() / 2, y + shown.get_allocated_height() + 10);
  EXPECT_EQ(pageClicks_, 2);
  EXPECT_EQ(toasts().count(), 1u) << "the clicks beside the card are not taps on it";
}

struct ClampCase {
  const char* name;
  std::string message;
  // Null when the line breaks depend on the font, in which case only the ellipsis is checked.
  const char* thirdLine;  // exactly, when the message makes it predictable
};
void PrintTo(const ClampCase& c, std::ostream* os) {
  *os << c.name;
}

class ToastClampTest : public ToastTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(ToastClampTest, ShowsAtMostThreeLinesEndingInAnEllipsis) {
  const ClampCase& c = GetParam();
  app::AppToast::error(*page_, c.message);
  advance(260ms);
  auto texts = find(card(c.message),
                    [](Gtk::Widget& w) { return dynamic_cast<app::ClampedText*>(&w) != nullptr; });
  ASSERT_EQ(texts.size(), 1u);
  auto* text = static_cast<app::ClampedText*>(texts.front());
  // Asks for the layout at the width the widget really got, so the lines counted are those on
  // screen.
  auto layout = text->layoutFor(text->get_allocated_width());
  ASSERT_EQ(layout->get_line_count(), 3);
  int width = 0, height = 0;
  layout->get_pixel_size(width, height);
  EXPECT_EQ(text->get_allocated_height(), height) << "the card is as tall as three lines";
  // The subtracted amounts come to 100 px, so in a view 400 px wide the text may be at most 300.
  EXPECT_LE(text->get_allocated_width(), view().get_allocated_width() - 2 * 20 - 2 * 16 - 18 - 10);
  // Converted to std::string on purpose: Pango gives line starts and lengths in bytes, and substr
  // must count the same way. The ellipsis alone takes three bytes in UTF-8.
  const std::string shown = layout->get_text();
  // Lines are counted from 0, so this is the third and last.
  auto last = layout->get_line(2);
  const std::string third = shown.substr(last->get_start_index(), last->get_length());
  EXPECT_TRUE(g_str_has_suffix(third.c_str(), "\u2026")) << third;
  if (c.thirdLine) EXPECT_EQ(third, c.thirdLine);
}

// One message has too many line breaks and the other has none and must be wrapped, so both ways to
// exceed three lines are covered.
INSTANTIATE_TEST_SUITE_P(
    Messages, ToastClampTest,
    ::testing::Values(ClampCase{"five_lines", "one\ntwo\nthree\nfour\nfive", "three\u2026"},
                      ClampCase{"one_long_line", std::string(400, 'w'), nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToastTest, DestroyingTheViewReleasesTimersAndAnimations) {
  app::AppToast::error(*page_, "Entering");
  advance(300ms);
  app::AppToast::info(*page_, "Leaving");
  advance(100ms);
  // At this point the first toast is waiting on its display timer, and the second has turned round
  // during its entrance.
  click(card("Leaving"));
  ASSERT_GT(clock_.pendingTimers(), 0u);

  window_.reset();
  EXPECT_EQ(clock_.pendingTimers(), 0u);
  // Goes past both display times, so a callback that survived the view would run now.
  clock_.advance(10s);
  // Gives the real main loop a chance to deliver anything still queued for the destroyed widgets.
  testing_support::pumpFor(50ms);
}

struct LookCase {
  const char* name;
  void (*show)(Gtk::Widget&, const std::string&);
  bool dark;
  // The icon's name as the widget reports it, not a file.
  const char* icon;
  const char* foreground;
  const char* background;
};
void PrintTo(const LookCase& c, std::ostream* os) {
  *os << c.name;
}

class ToastLookTest : public ToastTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(ToastLookTest, UsesTheKindsIconAndColoursForTheBrightness) {
  const LookCase& look = GetParam();
  // Set before the toast is shown, so the card starts in the wanted theme. SetUp puts Light back
  // for the next test.
  app::ThemePrefs::themeNotifier().set(look.dark ? app::ThemeMode::Dark : app::ThemeMode::Light);
  advance(250ms);  // the theme's cross-fade
  look.show(*page_, "Look");
  advance(260ms);

  Gtk::Widget& shown = card("Look");
  auto icons = find(shown, [](Gtk::Widget& w) { return dynamic_cast<app::Icon*>(&w) != nullptr; });
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(static_cast<app::Icon*>(icons.front())->name(), look.icon);

  auto style = shown.get_style_context();
  // Both sides go through Gdk::RGBA, so the hex form and the computed colour are compared as the
  // same kind of text.
  EXPECT_EQ(backgroundOf(shown), Gdk::RGBA(look.background).to_string());
  EXPECT_EQ(style->get_color(style->get_state()).to_string(),
            Gdk::RGBA(look.foreground).to_string());
  // The icon and the text draw in the card's colour.
  for (auto* inner : {icons.front(), find(shown, [](Gtk::Widget& w) {
                                       return dynamic_cast<app::ClampedText*>(&w) != nullptr;
                                     }).front()}) {
    auto innerStyle = inner->get_style_context();
    EXPECT_EQ(innerStyle->get_color(innerStyle->get_state()).to_string(),
              Gdk::RGBA(look.foreground).to_string());
  }
}

// The foreground of success and error is the same in both themes, while info changes it from
// #1565C0 to #64B5F6; the background changes for all three.
INSTANTIATE_TEST_SUITE_P(
    KindsAndBrightness, ToastLookTest,
    ::testing::Values(
        LookCase{"success_light", &app::AppToast::success, false, "check_circle", "#2E7D32",
                 "#E8F5E9"},
        LookCase{"success_dark", &app::AppToast::success, true, "check_circle", "#2E7D32",
                 "#1B3A1E"},
        LookCase{"error_light", &app::AppToast::error, false, "error", "#C62828", "#FFEBEE"},
        LookCase{"error_dark", &app::AppToast::error, true, "error", "#C62828", "#3A1B1B"},
        LookCase{"info_light", &app::AppToast::info, false, "info", "#1565C0", "#E3F2FD"},
        LookCase{"info_dark", &app::AppToast::info, true, "info", "#64B5F6", "#1B2A3A"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToastTest, AnOpenToastFollowsASwitchOfTheTheme) {
  app::AppToast::success(*page_, "Switch");
  advance(260ms);
  // The toast is already up, so its card has to be restyled in place, from #E8F5E9 to the dark
  // colour.
  app::ThemePrefs::themeNotifier().set(app::ThemeMode::Dark);
  advance(250ms);
  EXPECT_EQ(backgroundOf(card("Switch")), Gdk::RGBA("#1B3A1E").to_string());
}

TEST_F(ToastTest, AToastForAWidgetOutsideTheViewIsDroppedWithAWarning) {
  Gtk::Label detached("gone");
  // The label has no shell above it. The call must return normally, although Shell::of throws for
  // such a widget.
  app::AppToast::error(detached, "Nowhere");
  EXPECT_EQ(toasts().count(), 0u);
}

}  // namespace
}  // namespace shell_test
