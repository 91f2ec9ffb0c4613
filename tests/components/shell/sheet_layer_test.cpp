#include <gtest/gtest.h>

#include <gdk/gdkkeysyms.h>

#include <list>
#include <optional>
#include <string>

#include "app/components/shell/navigator.h"
#include "app/components/shell/sheet_layer.h"
#include "tests/components/shell/shell_harness.h"

namespace shell_test {
namespace {

using namespace std::chrono_literals;

// What the opener got back, once its coroutine has resumed.
struct Outcome {
  // Needed beside `value`, because a sheet closed without a value also leaves the optional empty.
  bool done = false;
  std::optional<std::string> value;
};

// The builder is taken by value, so the coroutine keeps its own copy while it waits; `context` and
// `outcome` are only pointed to and must outlive it.
app::Task<void> openAndRecord(Gtk::Widget* context, app::SheetBuilder builder, Outcome* outcome) {
  std::optional<std::string> value =
      co_await app::showAppBottomSheet<std::string>(*context, std::move(builder));
  outcome->value = std::move(value);
  outcome->done = true;
}

class SheetTest : public ShellHarness {
 protected:
  // A sheet with two buttons; "Choose" closes it with `closeWith`.
  app::SheetBuilder twoButtons(std::any closeWith) {
    // `closeWith` is copied into the builder and again into the click handler, because both run
    // after twoButtons() has returned.
    return [this, closeWith](app::SheetHandle& handle) {
      // Each builder run overwrites the handle and button pointers, so a test with two sheets has
      // to save the lower one's pointers before it opens the upper.
      handle_ = &handle;
      auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
      box->set_border_width(20);
      choose_ = Gtk::make_managed<Gtk::Button>("Choose");
      choose_->signal_clicked().connect([&handle, closeWith] { handle.close(closeWith); });
      other_ = Gtk::make_managed<Gtk::Button>("Other");
      box->pack_start(*choose_);
      box->pack_start(*other_);
      box->show_all();
      return box;
    };
  }

  // Opens a sheet over the first page without waiting for it to slide in.
  // The outcome lives as long as the fixture: a sheet still open when the
  // view goes wakes its opener then.
  Outcome& start(app::SheetBuilder builder) {
    // A std::list never moves its elements, so the reference and the pointer given to the
    // coroutine stay valid when further sheets add outcomes.
    Outcome& outcome = outcomes_.emplace_back();
    app::detach(openAndRecord(page_, std::move(builder), &outcome));
    return outcome;
  }
  Outcome& open(app::SheetBuilder builder) {
    Outcome& outcome = start(std::move(builder));
    // The whole entrance, so callers get a sheet that is at rest.
    advance(250ms);
    return outcome;
  }

  // Finds exactly one panel; with two sheets open or none it records a failure and gives back the
  // view.
  Gtk::Widget& panel() { return only("oc-sheet"); }
  // Where the panel is in the view (its allocation is relative to the
  // overlay's own window for it).
  int panelTop() {
    int x = 0, y = 0;
    panel().translate_coordinates(view(), 0, 0, x, y);
    return y;
  }
  Gtk::Widget* focus() { return window().get_focus(); }

  std::list<Outcome> outcomes_;
  app::SheetHandle* handle_ = nullptr;
  Gtk::Button* choose_ = nullptr;
  Gtk::Button* other_ = nullptr;
};

TEST_F(SheetTest, TheValueItClosesWithReachesTheOpenerAfterItSlidOut) {
  Outcome& outcome = open(twoButtons(std::string("plan-7")));
  ASSERT_TRUE(shell().sheets().showing());
  // The click runs a frame but does not move the manual clock, so the closing slide has not
  // advanced at the checks that follow.
  click(*choose_);
  EXPECT_FALSE(handle_->open()) << "closing as soon as it is asked to";
  EXPECT_FALSE(outcome.done) << "the opener waits for the sheet to slide out";
  advance(200ms);
  ASSERT_TRUE(outcome.done);
  EXPECT_EQ(outcome.value, "plan-7");
  EXPECT_FALSE(shell().sheets().showing());
  EXPECT_FALSE(handle_->open()) << "the handle still answers after the sheet is gone";

  click(*pageButton_);
  EXPECT_EQ(pageClicks_, 1) << "nothing of the closed sheet is left over the page";
}

TEST_F(SheetTest, AValueOfAnotherTypeGivesNone) {
  // The sheet closes with an int while the opener asked for a std::string; the mismatch ends as an
  // empty optional, not as an exception in the opener.
  Outcome& outcome = open(twoButtons(42));
  click(*choose_);
  advance(200ms);
  ASSERT_TRUE(outcome.done);
  EXPECT_EQ(outcome.value, std::nullopt);
}

enum class Dismissal { TapOnTheDimmedPage, Escape };

class SheetDismissalTest : public SheetTest, public ::testing::WithParamInterface<Dismissal> {};

TEST_P(SheetDismissalTest, ClosesWithoutAValueAndKeepsThePageUntouched) {
  Outcome& outcome = open(twoButtons(std::string("unused")));
  if (GetParam() == Dismissal::TapOnTheDimmedPage) {
    // Near the top edge, above the short panel, so the click lands on the dimmed part.
    clickView(view().get_allocated_width() / 2, 40);
  } else {
    press(GDK_KEY_Escape);
  }
  advance(200ms);
  ASSERT_TRUE(outcome.done);
  EXPECT_EQ(outcome.value, std::nullopt);
  // The dismissing tap must be used up by the sheet layer and not be passed on to the page.
  EXPECT_EQ(pageClicks_, 0);
  EXPECT_EQ(shell().navigator().depth(), 1u) << "Escape closed the sheet, not the page";
}

INSTANTIATE_TEST_SUITE_P(Ways, SheetDismissalTest,
                         ::testing::Values(Dismissal::TapOnTheDimmedPage, Dismissal::Escape),
                         [](const auto& info) {
                           return info.param == Dismissal::Escape ? "Escape" : "TapOnScrim";
                         });

TEST_F(SheetTest, TheDimmedPageTakesNoClicksWhileASheetIsOpen) {
  // The button normally sits at the bottom, where the panel would cover it and the click would
  // test the panel instead of the dimmed page.
  pageButton_->set_valign(Gtk::ALIGN_START);  // above the sheet's panel
  frames();
  Outcome& outcome = open(twoButtons(std::string("unused")));
  click(*pageButton_);
  EXPECT_EQ(pageClicks_, 0);
  advance(200ms);
  EXPECT_TRUE(outcome.done) << "the tap on the dimmed page dismissed the sheet";
}

TEST_F(SheetTest, SlidesUpFromTheBottomEdgeOnTheSheetColour) {
  start(twoButtons(std::string()));
  // Half of the 250 ms entrance; the second half follows after the position is noted.
  advance(125ms);
  const int halfway = panelTop();
  advance(125ms);
  // Top plus height equals the view's height exactly when the panel rests on the bottom edge.
  EXPECT_EQ(panelTop() + panel().get_allocated_height(), view().get_allocated_height());
  EXPECT_EQ(panel().get_allocated_width(), view().get_allocated_width());
  EXPECT_GT(halfway, panelTop()) << "halfway through it is still lower";
  EXPECT_LT(halfway, view().get_allocated_height());

  GtkStyleContext* style = gtk_widget_get_style_context(GTK_WIDGET(panel().gobj()));
  GdkRGBA* background = nullptr;
  // GTK allocates the colour for the caller, so it is freed below; the Gdk::RGBA made from it is a
  // copy.
  gtk_style_context_get(style, gtk_style_context_get_state(style), "background-color", &background,
                        nullptr);
  EXPECT_EQ(Gdk::RGBA(background, true), Gdk::RGBA("#FFFFFF"));
  gdk_rgba_free(background);
}

TEST_F(SheetTest, ContentTallerThanTheViewGetsTheFullHeightAtMost) {
  open([](app::SheetHandle&) {
    auto tall = std::make_unique<Gtk::Box>();
    // Far more than the window's height of 647, so the panel has to be limited by the view.
    tall->set_size_request(-1, 2000);
    tall->show();
    return tall;
  });
  EXPECT_EQ(panelTop(), 0);
  EXPECT_EQ(panel().get_allocated_height(), view().get_allocated_height());
}

TEST_F(SheetTest, KeyboardFocusMovesInCyclesInsideAndReturnsAfterwards) {
  // Gives the page a focus widget that can be restored when the sheet is gone.
  pageButton_->grab_focus();
  Outcome& outcome = open(twoButtons(std::string()));
  EXPECT_EQ(focus(), choose_) << "the first control of the sheet has the focus";

  std::vector<Gtk::Widget*> visited;
  // Two controls and four steps make two full rounds, starting from "Choose".
  for (int i = 0; i < 4; ++i) {
    press(GDK_KEY_Tab);
    visited.push_back(focus());
  }
  EXPECT_EQ(visited, (std::vector<Gtk::Widget*>{other_, choose_, other_, choose_}))
      << "Tab goes round the sheet's controls and never to the page below";
  // X reports Shift+Tab as ISO_Left_Tab, not as Tab with a modifier. The focus is on the first
  // control here, so one step back has to wrap to the last.
  press(GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK);
  EXPECT_EQ(focus(), other_) << "Shift+Tab wraps the other way";

  press(GDK_KEY_Escape);
  advance(200ms);
  ASSERT_TRUE(outcome.done);
  EXPECT_EQ(focus(), pageButton_);
}

TEST_F(SheetTest, TheSheetCanNameTheControlThatTakesTheFocusFirst) {
  pageButton_->grab_focus();
  app::SheetBuilder buttons = twoButtons(std::string());
  Outcome& outcome = open([&](app::SheetHandle& handle) {
    auto content = buttons(handle);
    handle.focusOnOpen(*other_);
    return content;
  });
  EXPECT_EQ(focus(), other_) << "the named control, not the first one";
  press(GDK_KEY_Escape);
  advance(200ms);
  ASSERT_TRUE(outcome.done);
  EXPECT_EQ(focus(), pageButton_);
}

TEST_F(SheetTest, ANamedControlOutsideTheSheetIsIgnored) {
  app::SheetBuilder buttons = twoButtons(std::string());
  open([&](app::SheetHandle& handle) {
    auto content = buttons(handle);
    handle.focusOnOpen(*pageButton_);
    return content;
  });
  EXPECT_EQ(focus(), choose_) << "the focus stays inside the sheet";
}

TEST_F(SheetTest, ASheetWithNothingToFocusStillTakesEscape) {
  // A label takes no keyboard focus, so Escape must work without a focused control in the sheet.
  Outcome& outcome = open([](app::SheetHandle&) {
    auto text = std::make_unique<Gtk::Label>("Just text");
    text->show();
    return text;
  });
  press(GDK_KEY_Escape);
  advance(200ms);
  EXPECT_TRUE(outcome.done);
}

TEST_F(SheetTest, SheetsStackAndEscapeClosesOnlyTheTopOne) {
  Outcome& lower = open(twoButtons(std::string("lower")));
  Gtk::Button* lowerOther = other_;
  // Moves the focus off the control it gets by default, so the later check proves that the exact
  // widget is restored and not just the sheet's first one.
  lowerOther->grab_focus();
  Outcome& upper = open(twoButtons(std::string("upper")));
  ASSERT_NE(focus(), lowerOther);

  press(GDK_KEY_Escape);
  advance(200ms);
  EXPECT_TRUE(upper.done);
  EXPECT_FALSE(lower.done);
  EXPECT_TRUE(shell().sheets().showing());
  EXPECT_EQ(focus(), lowerOther) << "the focus is back in the lower sheet";

  press(GDK_KEY_Escape);
  advance(200ms);
  EXPECT_TRUE(lower.done);
  EXPECT_FALSE(shell().sheets().showing());
}

TEST_F(SheetTest, ABuilderThatClosesAtOnceNeverShowsTheSheet) {
  Outcome& outcome = start([](app::SheetHandle& handle) {
    // The close comes before the content is even returned, while the sheet is still being built.
    handle.close(std::string("at once"));
    auto empty = std::make_unique<Gtk::Box>();
    empty->show();
    return empty;
  });
  // The clock has not moved since start(), so there was no slide to wait for and the opener
  // finished within the call.
  EXPECT_TRUE(outcome.done);
  EXPECT_EQ(outcome.value, "at once");
  EXPECT_FALSE(shell().sheets().showing());
}

TEST_F(SheetTest, DestroyingTheViewWakesTheOpenerWithNone) {
  Outcome& outcome = open(twoButtons(std::string("never")));
  // Destroys the view with the sheet still open. The opener resumes during this call and writes to
  // its Outcome, which the fixture still owns.
  window_.reset();
  EXPECT_TRUE(outcome.done);
  EXPECT_EQ(outcome.value, std::nullopt);
}

}  // namespace
}  // namespace shell_test
