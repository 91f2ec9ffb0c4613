/*
 * Tests the list that refreshes when it is pulled at its top. The fixture's refresh callback
 * counts its calls and then waits on outcome_, so a test decides when a refresh ends and whether
 * it succeeded. Refreshes are started by keys, by the wheel and by dragging, and the checks follow
 * the list's state, its status strip and the taps that reach the rows. A test has to start a
 * refresh before it resolves outcome_, because starting one replaces it.
 */
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include "app/components/kit/pressable.h"
#include "app/components/kit/pull_to_refresh_list.h"
#include "app/platform/localization.h"
#include "app/runtime/deferred.h"
#include "tests/components/kit/kit_harness.h"

namespace {

using namespace std::chrono_literals;
using app::PullToRefreshList;
using app::RefreshState;

// Keeps the refresh suspended until the test resolves the deferred. The copy passed in has to
// share its result with the fixture's outcome_, which is the one the tests resolve.
app::Task<bool> outcomeOf(app::Deferred<bool> outcome) {
  co_return co_await outcome;
}

class PullToRefreshTest : public kit_test::KitTest {
 protected:
  PullToRefreshList& place(int rows = 30) {
    list_ = Gtk::make_managed<PullToRefreshList>([this] {
      ++refreshes_;
      // A fresh deferred per refresh; the previous one is already resolved and would end the next
      // refresh at once.
      outcome_ = app::Deferred<bool>();
      return outcomeOf(outcome_);
    });
    for (int i = 0; i < rows; ++i) {
      auto* label = Gtk::make_managed<Gtk::Label>("Order " + std::to_string(i));
      // Thirty rows of at least 48 px make 1440 px, more than the 647 px window, so the list can
      // scroll. The two rows of the last test fit without scrolling.
      label->set_size_request(-1, 48);
      auto* row = Gtk::make_managed<app::Pressable>(*label, [this] { ++taps_; });
      if (i == 0) firstRow_ = row;
      list_->content().pack_start(*row, Gtk::PACK_SHRINK);
      row->show_all();
    }
    show(*list_, 400, 647);
    return *list_;
  }

  std::string status() { return list_->indicator().statusText(); }

  PullToRefreshList* list_ = nullptr;
  app::Pressable* firstRow_ = nullptr;
  app::Deferred<bool> outcome_;
  int refreshes_ = 0;
  int taps_ = 0;
};

struct KeyCase {
  const char* name;
  guint keyval;
  GdkModifierType modifiers;
};

class RefreshKeys : public PullToRefreshTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(RefreshKeys, RefreshOnceAndAreIgnoredWhileARefreshRuns) {
  auto& list = place();
  key(GetParam().keyval, GetParam().modifiers);
  EXPECT_EQ(refreshes_, 1);
  EXPECT_EQ(list.state(), RefreshState::Refreshing);
  EXPECT_EQ(status(), app::tr("common.refreshing"));
  EXPECT_GT(list.indicator().revealedHeight(), 0);

  key(GetParam().keyval, GetParam().modifiers);
  EXPECT_EQ(refreshes_, 1) << "a second request while the first runs does nothing";
  // The refresh resumes once its outcome is known; the frames let the list take up the result
  // before the state is read.
  outcome_.resolve(true);
  frames();
  EXPECT_EQ(list.state(), RefreshState::Done);
}

INSTANTIATE_TEST_SUITE_P(Keys, RefreshKeys,
                         ::testing::Values(KeyCase{"F5", GDK_KEY_F5, GdkModifierType(0)},
                                           KeyCase{"CtrlR", GDK_KEY_r, GDK_CONTROL_MASK}),
                         [](const auto& info) { return std::string(info.param.name); });

// Follows one success, the return to idle and one failure in a row, because the failure check
// needs the time stamp that the success left behind.
TEST_F(PullToRefreshTest, TheStripTellsTheOutcomeBrieflyThenTheLastUpdate) {
  auto& list = place();
  EXPECT_EQ(list.indicator().revealedHeight(), 0);
  EXPECT_EQ(list.indicator().lastUpdateText(), "") << "nothing refreshed yet";

  key(GDK_KEY_F5);
  outcome_.resolve(true);
  frames();
  EXPECT_EQ(status(), app::tr("common.refresh_done"));
  const std::string stamp = list.indicator().lastUpdateText();
  // rfind() with start 0 can match at the very beginning alone, so this tests for the prefix.
  EXPECT_EQ(stamp.rfind(app::tr("common.last_update") + " ", 0), 0u) << stamp;
  // The 6 is the space after the label plus the five characters of HH:MM.
  EXPECT_EQ(stamp.size(), app::tr("common.last_update").size() + 6) << "HH:MM: " << stamp;

  // Long enough for the outcome to be shown and the strip to close again.
  advance(1000ms);
  EXPECT_EQ(list.state(), RefreshState::Idle);
  EXPECT_EQ(list.indicator().revealedHeight(), 0);

  key(GDK_KEY_F5);
  EXPECT_EQ(refreshes_, 2) << "a finished refresh does not block the next";
  outcome_.resolve(false);
  frames();
  EXPECT_EQ(list.state(), RefreshState::Failed);
  EXPECT_EQ(status(), app::tr("common.refresh_failed"));
  EXPECT_EQ(list.indicator().lastUpdateText(), stamp) << "a failure keeps the last good time";
}

TEST_F(PullToRefreshTest, WheelingUpAtTheTopPullsAndReleasingPastTheMarkRefreshes) {
  auto& list = place();
  wheel(list, true);
  EXPECT_EQ(list.state(), RefreshState::Pulling);
  EXPECT_EQ(status(), app::tr("common.pull_refresh"));
  EXPECT_GT(list.indicator().revealedHeight(), 0);

  // The manual clock has not moved since the first notch, so the pull cannot have been taken as
  // released in between, and the second notch adds to it.
  wheel(list, true);
  EXPECT_EQ(list.state(), RefreshState::Armed);
  EXPECT_EQ(status(), app::tr("common.release_refresh"));
  EXPECT_EQ(refreshes_, 0) << "nothing runs while the wheel still turns";

  // The wheel has no release event; a pause without further notches stands for it. The same 250 ms
  // after a single notch closes the strip without refreshing.
  advance(250ms);
  EXPECT_EQ(refreshes_, 1);
  EXPECT_EQ(list.state(), RefreshState::Refreshing);
  // Ends the refresh, so that none is still waiting when the test finishes.
  outcome_.resolve(true);
}

TEST_F(PullToRefreshTest, AShortPullSpringsBackWithoutRefreshing) {
  auto& list = place();
  wheel(list, true);
  ASSERT_EQ(list.state(), RefreshState::Pulling);
  advance(250ms);
  EXPECT_EQ(list.state(), RefreshState::Idle);
  EXPECT_EQ(list.indicator().revealedHeight(), 0);
  EXPECT_EQ(refreshes_, 0);
}

TEST_F(PullToRefreshTest, DraggingTheListDownRefreshesInsteadOfTappingTheRowUnderThePointer) {
  place();
  // Tall enough that the whole drag stays on it: only the pull taking the
  // pointer away keeps the row from seeing a tap.
  firstRow_->set_size_request(-1, 500);
  // The new height takes effect with the next layout, and the click and the drag below aim at the
  // centre of the row.
  frames();
  click(*firstRow_);
  ASSERT_EQ(taps_, 1) << "a click without a drag still reaches the row";
  ASSERT_EQ(refreshes_, 0);

  // The drag starts at the centre, 250 px down a 500 px row, and ends at 470 px, still inside it.
  drag(*firstRow_, 0, 220);  // the strip follows at half the distance: past the mark
  EXPECT_EQ(refreshes_, 1);
  EXPECT_EQ(taps_, 1) << "the pull took the pointer from the row";
  outcome_.resolve(true);
}

TEST_F(PullToRefreshTest, ADragUpAtTheTopDoesNotPull) {
  auto& list = place();
  drag(*firstRow_, 0, -120);
  EXPECT_EQ(list.state(), RefreshState::Idle);
  EXPECT_EQ(refreshes_, 0);
}

TEST_F(PullToRefreshTest, WheelingUpBelowTheTopScrollsInsteadOfPulling) {
  auto& list = place();
  // With about 1440 - 647 = 793 px to scroll, 300 is well below the top and within range.
  list.get_vadjustment()->set_value(300);
  frames();
  wheel(list, true);
  EXPECT_EQ(list.state(), RefreshState::Idle);
  EXPECT_LT(list.get_vadjustment()->get_value(), 300);
}

TEST_F(PullToRefreshTest, EndsWithNoMoreWhenTheCallerSaysSo) {
  auto& list = place(2);
  list.setHasMore(false);
  frames();
  std::vector<Glib::ustring> texts;
  // A std::function, because the lambda has to call itself by name.
  std::function<void(Gtk::Widget&)> walk = [&](Gtk::Widget& w) {
    // Hidden labels are left out, so texts that exist but are not on screen cannot satisfy the
    // check.
    if (auto* label = dynamic_cast<Gtk::Label*>(&w); label && label->get_mapped()) {
      texts.push_back(label->get_text());
    }
    if (auto* c = dynamic_cast<Gtk::Container*>(&w)) {
      for (auto* child : c->get_children()) walk(*child);
    }
  };
  walk(list);
  ASSERT_FALSE(texts.empty());
  // The walk collects labels in tree order, so the last one belongs to the end of the list, after
  // the rows.
  EXPECT_EQ(texts.back(), app::tr("common.no_more"));
}

}  // namespace
