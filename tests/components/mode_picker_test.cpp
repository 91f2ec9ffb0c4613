// The proxy-mode picker: which segment is chosen, its size and labels, the
// thumb's slide, and taps while the owner is applying a mode.
#include "app/components/mode_picker.h"

#include <gtest/gtest.h>

#include <gdk/gdkkeysyms.h>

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

// The picker between two buttons, as in a settings row; the owner takes
// every choice at once, as the settings page does.
class ModePickerKeysTest : public kit_test::KitTest {
 protected:
  void build(bool busy = false) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    before_ = Gtk::make_managed<Gtk::Button>("Before");
    after_ = Gtk::make_managed<Gtk::Button>("After");
    picker_ = app::buildModePicker("global", modes_, busy, [this](const std::string& mode) {
      chosen_.push_back(mode);
      picker_->update(mode, modes_, false);
    });
    row->pack_start(*before_, Gtk::PACK_SHRINK);
    row->pack_start(*picker_, Gtk::PACK_SHRINK);
    row->pack_start(*after_, Gtk::PACK_SHRINK);
    row->show_all();
    show(*row);
  }
  // The segment with the focus, or -1.
  int focusedSegment() {
    auto segments = picker_->segments();
    for (std::size_t i = 0; i < segments.size(); ++i) {
      if (segments[i]->has_focus()) return static_cast<int>(i);
    }
    return -1;
  }

  const Modes modes_ = {"rule", "global", "direct"};
  Modes chosen_;
  ModePicker* picker_ = nullptr;
  Gtk::Button* before_ = nullptr;
  Gtk::Button* after_ = nullptr;
};

TEST_F(ModePickerKeysTest, TabEntersOnTheChosenSegmentAndLeavesAfterIt) {
  build(false);
  before_->grab_focus();
  key(GDK_KEY_Tab);
  EXPECT_EQ(focusedSegment(), 1) << "the chosen mode, not the first segment";
  key(GDK_KEY_Tab);
  EXPECT_TRUE(after_->has_focus()) << "one Tab stop for the whole picker";
  key(GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK);
  EXPECT_EQ(focusedSegment(), 1);
  key(GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK);
  EXPECT_TRUE(before_->has_focus());
  EXPECT_TRUE(chosen_.empty()) << "moving the focus chooses nothing";
}

struct ArrowCase {
  const char* name;
  std::vector<guint> keys;
  Modes chosen;
  int focused;
};
void PrintTo(const ArrowCase& c, std::ostream* os) {
  *os << c.name;
}

class ModePickerArrowTest : public ModePickerKeysTest,
                            public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(ModePickerArrowTest, ArrowsMoveTheChoiceAlongTheSegments) {
  build(false);
  picker_->segments()[1]->grab_focus();
  for (guint keyval : GetParam().keys) key(keyval);
  EXPECT_EQ(chosen_, GetParam().chosen);
  EXPECT_EQ(focusedSegment(), GetParam().focused);
  EXPECT_EQ(picker_->selected(), GetParam().focused) << "the thumb goes where the focus went";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ModePickerArrowTest,
    ::testing::Values(
        ArrowCase{"Right", {GDK_KEY_Right}, {"direct"}, 2},
        ArrowCase{"Left", {GDK_KEY_Left}, {"rule"}, 0},
        ArrowCase{"RightWrapsAtTheEnd", {GDK_KEY_Right, GDK_KEY_Right}, {"direct", "rule"}, 0},
        ArrowCase{"LeftWrapsAtTheStart", {GDK_KEY_Left, GDK_KEY_Left}, {"rule", "direct"}, 2},
        ArrowCase{"Home", {GDK_KEY_Home}, {"rule"}, 0},
        ArrowCase{"End", {GDK_KEY_End}, {"direct"}, 2},
        ArrowCase{"EnterOnTheChosenOne", {GDK_KEY_Return}, {"global"}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModePickerKeysTest, WhileTheOwnerAppliesAModeTheArrowsChooseNothing) {
  build(false);
  picker_->segments()[1]->grab_focus();
  // As right after a choice: the focus is still on the segment.
  picker_->update("global", modes_, true);
  key(GDK_KEY_Right);
  key(GDK_KEY_Left);
  EXPECT_TRUE(chosen_.empty());
  EXPECT_EQ(picker_->selected(), 1);
}

}  // namespace
