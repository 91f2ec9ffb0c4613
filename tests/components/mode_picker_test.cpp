// The proxy-mode picker: which segment is chosen, its size and labels, the
// thumb's slide, and taps while the owner is applying a mode.
#include "app/components/mode_picker.h"

#include <gtest/gtest.h>

#include "app/platform/localization.h"
#include "tests/components/kit/kit_harness.h"

namespace {

using app::ModePicker;
using Modes = std::vector<std::string>;

// Index 0 stands for an unknown mode, a missing one and an empty list alike, so a result of 0 does
// not prove that the list has a first entry.
TEST(ModePickerSelection, MatchesTheModeIgnoringCaseAndFallsBackToTheFirst) {
  const Modes modes = {"rule", "global", "direct"};
  EXPECT_EQ(ModePicker::selectedIndex("GLOBAL", modes), 1);
  EXPECT_EQ(ModePicker::selectedIndex("direct", modes), 2);
  EXPECT_EQ(ModePicker::selectedIndex("script", modes), 0);
  EXPECT_EQ(ModePicker::selectedIndex(std::nullopt, modes), 0);
  EXPECT_EQ(ModePicker::selectedIndex("rule", {}), 0);
}

TEST(ModePickerInfo, KnownModesHaveTheirSymbolOthersAQuestionMark) {
  EXPECT_EQ(app::_modeInfo("Rule").label, app::tr("settings.rule_mode"));
  EXPECT_EQ(app::_modeInfo("global").symbol, "public");
  EXPECT_EQ(app::_modeInfo("direct").symbol, "help_outline");
  EXPECT_EQ(app::_modeInfo("direct").label, "direct");
}

class ModePickerTest : public kit_test::KitTest {};

TEST_F(ModePickerTest, ThreeModesMakeA234WideControl) {
  auto* picker = app::buildModePicker("global", {"rule", "global", "direct"}, false, nullptr);
  show(*picker);
  // Three segments of 76 make 228, and an inset of 3 on both sides brings it to 234.
  EXPECT_EQ(picker->get_allocated_width(), 234);
  EXPECT_EQ(picker->get_allocated_height(), 32);
  EXPECT_EQ(picker->selected(), 1);
  // The thumb rests at the inset plus one segment width for each step: index 1 gives 3 + 76 = 79.
  EXPECT_DOUBLE_EQ(picker->thumbX(), 76 + 3);
}

TEST_F(ModePickerTest, ATapReportsTheModeAndTheThumbSlidesWhenTheOwnerTakesIt) {
  std::vector<std::string> chosen;
  auto* picker = app::buildModePicker("rule", {"rule", "global"}, false,
                                      [&](const std::string& mode) { chosen.push_back(mode); });
  show(*picker);
  auto segments = picker->segments();
  // No update() comes between the two clicks, so the picker still has "rule" selected when segment
  // 0 is clicked. A click reports a mode; the selection changes when the owner passes the new mode
  // back.
  click(*segments[1]);
  click(*segments[0]);
  EXPECT_EQ(chosen, (Modes{"global", "rule"})) << "the selected segment reports too";

  picker->update("global", {"rule", "global"}, false);
  // Part way through the slide the thumb must lie strictly between its resting places, 3 and 79.
  // After 310 ms in all it must have arrived exactly.
  advance(std::chrono::milliseconds(110));
  EXPECT_GT(picker->thumbX(), 3);
  EXPECT_LT(picker->thumbX(), 79);
  advance(std::chrono::milliseconds(200));
  EXPECT_DOUBLE_EQ(picker->thumbX(), 79);
}

TEST_F(ModePickerTest, WhileBusyItIsDimmedAndIgnoresTaps) {
  int taps = 0;
  auto* picker = app::buildModePicker("rule", {"rule", "global"}, true, [&](const std::string&) { ++taps; });
  show(*picker);
  EXPECT_DOUBLE_EQ(picker->get_opacity(), 0.6);
  click(*picker->segments()[1]);
  EXPECT_EQ(taps, 0);
  // update() takes no callback, so the tap that counts below shows that the one given at
  // construction is still in use.
  picker->update("rule", {"rule", "global"}, false);
  click(*picker->segments()[1]);
  EXPECT_EQ(taps, 1);
}

}  // namespace
