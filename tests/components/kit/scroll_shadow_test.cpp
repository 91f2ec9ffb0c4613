/*
 * Checks when a scrolling list shows a fade at its top or bottom edge. Each test calls place()
 * first, which builds and shows the list and fills the pointers that scrollTo() and the test
 * bodies use. Scrolling goes through the list's vertical adjustment and then runs frames, after
 * which the shown flags are read. A table covers fixed positions; the other tests cover content
 * that grows while on screen and a tap that lands under a fade.
 */
#include <gtest/gtest.h>

#include "app/components/kit/pressable.h"
#include "app/components/kit/scroll_shadow.h"
#include "tests/components/kit/kit_harness.h"

namespace {

using app::ScrollShadow;

constexpr int kRowHeight = 40;
constexpr int kViewport = 300;

enum class At { Top, Middle, End };

class ScrollShadowTest : public kit_test::KitTest {
 protected:
  // `rows` rows of 40 in a 300-high list; the first row is a tap target.
  ScrollShadow& place(int rows) {
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    for (int i = 0; i < rows; ++i) {
      auto* label = Gtk::make_managed<Gtk::Label>("Row " + std::to_string(i));
      label->set_size_request(-1, kRowHeight);
      if (i == 0) {
        firstRow_ = Gtk::make_managed<app::Pressable>(*label, [this] { ++taps_; });
        column->pack_start(*firstRow_, Gtk::PACK_SHRINK);
      } else {
        column->pack_start(*label, Gtk::PACK_SHRINK);
      }
    }
    list_ = Gtk::make_managed<Gtk::ScrolledWindow>();
    list_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    list_->add(*column);
    shadow_ = Gtk::make_managed<ScrollShadow>(*list_, app::Color::fromArgb(0xFFF2F2F7));
    shadow_->set_size_request(-1, kViewport);
    auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    page->pack_start(*shadow_, Gtk::PACK_SHRINK);
    show(*page);
    return *shadow_;
  }

  void scrollTo(At at) {
    auto adjustment = list_->get_vadjustment();
    // The furthest offset is the content height less the visible page. Thirty rows of 40 make
    // 1200, so with a page of 300 the end is 900 and the middle 450.
    const double end = adjustment->get_upper() - adjustment->get_page_size();
    adjustment->set_value(at == At::Top ? 0 : at == At::Middle ? end / 2 : end);
    frames();
  }

  Gtk::ScrolledWindow* list_ = nullptr;
  ScrollShadow* shadow_ = nullptr;
  app::Pressable* firstRow_ = nullptr;
  int taps_ = 0;
};

struct ShadowCase {
  const char* name;
  int rows;
  At at;
  bool top, bottom;
};

class EdgeShadows : public ScrollShadowTest, public ::testing::WithParamInterface<ShadowCase> {};

TEST_P(EdgeShadows, ShowWhereContentIsHidden) {
  const auto& c = GetParam();
  auto& shadow = place(c.rows);
  scrollTo(c.at);
  EXPECT_EQ(shadow.topShown(), c.top);
  EXPECT_EQ(shadow.bottomShown(), c.bottom);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EdgeShadows,
    ::testing::Values(ShadowCase{"ShorterThanViewport", 3, At::Top, false, false},
                      ShadowCase{"LongAtTop", 30, At::Top, false, true},
                      ShadowCase{"LongInTheMiddle", 30, At::Middle, true, true},
                      ShadowCase{"LongAtTheEnd", 30, At::End, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrollShadowTest, FollowsScrollingAndTheContentGrowing) {
  auto& shadow = place(3);
  ASSERT_FALSE(shadow.bottomShown());
  // GTK wraps a child that cannot scroll by itself in a viewport, so the box sits one level below
  // the list's direct child.
  auto* column = dynamic_cast<Gtk::Box*>(dynamic_cast<Gtk::Bin*>(list_->get_child())->get_child());
  ASSERT_NE(column, nullptr);
  for (int i = 0; i < 20; ++i) {
    auto* more = Gtk::make_managed<Gtk::Label>("More");
    more->set_size_request(-1, kRowHeight);
    column->pack_start(*more, Gtk::PACK_SHRINK);
    // The page was shown before these rows existed and new widgets start hidden, so each needs its
    // own show() to take up height. Twenty rows of 40 bring the content from 120 to 920.
    more->show();
  }
  frames();
  EXPECT_TRUE(shadow.bottomShown()) << "the list now runs past the viewport";
  scrollTo(At::Middle);
  EXPECT_TRUE(shadow.topShown());
}

TEST_F(ScrollShadowTest, TheFadeLetsTapsThroughToTheRowsUnderIt) {
  auto& shadow = place(30);
  scrollTo(At::Top);
  ASSERT_TRUE(shadow.bottomShown());
  list_->get_vadjustment()->set_value(2);  // just enough for the top fade
  frames();
  ASSERT_TRUE(shadow.topShown());
  // Counted from the row's own top: 35 down the row, which is 33 below the list's top edge after
  // scrolling by 2.
  clickAt(*firstRow_, firstRow_->get_allocated_width() / 2, kRowHeight - 5);
  EXPECT_EQ(taps_, 1);
}

}  // namespace
