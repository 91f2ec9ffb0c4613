/*
 * Puts a label of a set height into the sheet and checks the height the sheet is given, whether it
 * scrolls and how wide its content stays. The sheet grows with its content up to a limit, beyond
 * which the content scrolls.
 */
#include <gtest/gtest.h>

#include "app/components/kit/bottom_sheet_wrapper.h"
#include "tests/components/kit/kit_harness.h"

namespace {

using app::BottomSheetWrapper;

constexpr int kWindowHeight = 647;
// Above the children: 20 of top space, the 4-high handle and 16 below it;
// below them, 16.
constexpr int kFrame = 20 + 4 + 16 + 16;

// The limit is 85% of 647, which is 549.95, cut to 549. A content of 549 − 56 = 493 fills it
// exactly without scrolling, while 1200 is far over it.
struct SheetCase {
  const char* name;
  int contentHeight;
  int expectedHeight;
  bool scrolls;
};

class SheetHeight : public kit_test::KitTest, public ::testing::WithParamInterface<SheetCase> {};

TEST_P(SheetHeight, TakesWhatItNeedsUpTo85PercentOfTheScreen) {
  auto* content = Gtk::make_managed<Gtk::Label>("Buy plan");
  content->set_size_request(-1, GetParam().contentHeight);
  auto* sheet = Gtk::make_managed<BottomSheetWrapper>(std::vector<Gtk::Widget*>{content}, true);
  // Aligned to the end, the sheet keeps its own height; the default alignment would stretch it
  // over the whole page.
  sheet->set_valign(Gtk::ALIGN_END);
  auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  page->pack_start(*sheet, Gtk::PACK_EXPAND_WIDGET);
  show(*page, 400, kWindowHeight);
  frames();

  EXPECT_EQ(sheet->get_allocated_height(), GetParam().expectedHeight);
  auto adjustment = sheet->get_vadjustment();
  // The sheet scrolls when the content's full height exceeds the visible part.
  EXPECT_EQ(adjustment->get_upper() > adjustment->get_page_size(), GetParam().scrolls);
  // Leaves 20 at each side, so the content gets at least 360 of the 400.
  EXPECT_GE(content->get_allocated_width(), 400 - 2 * 20);
}

INSTANTIATE_TEST_SUITE_P(Table, SheetHeight,
                         ::testing::Values(SheetCase{"Short", 200, 200 + kFrame, false},
                                           SheetCase{"JustUnderTheLimit", 549 - kFrame, 549, false},
                                           SheetCase{"Taller", 1200, 549, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
