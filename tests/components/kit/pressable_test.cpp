/*
 * Tests the tappable wrapper: when it counts as active, how it shrinks while held, and that a tap
 * comes from a release or a key and not from the press. The fixture places one target and counts
 * its taps, and the manual clock steps through the press and release animations so that scales can
 * be checked at exact times.
 */
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include "app/components/kit/pressable.h"
#include "tests/components/kit/kit_harness.h"

namespace {

using namespace std::chrono_literals;
using app::Pressable;

constexpr double kPressedScale = 0.965;

class PressableTest : public kit_test::KitTest {
 protected:
  // A 200 × 80 target with a label, at the top of the window.
  Pressable& place(Pressable::Callback onTap, bool enabled) {
    auto* label = Gtk::make_managed<Gtk::Label>("Plan A");
    target_ = Gtk::make_managed<Pressable>(*label, std::move(onTap), enabled);
    target_->set_size_request(200, 80);
    target_->set_halign(Gtk::ALIGN_START);
    target_->set_valign(Gtk::ALIGN_START);
    auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    page->pack_start(*target_, Gtk::PACK_SHRINK);
    show(*page);
    return *target_;
  }

  // Returns a new reference that the caller has to unref.
  GdkCursor* handCursor() { return gdk_cursor_new_from_name(gdk_display_get_default(), "pointer"); }

  Pressable* target_ = nullptr;
  int taps_ = 0;
};

struct InactiveCase {
  const char* name;
  bool enabled;
  bool withTap;
};

class InactivePressable : public PressableTest,
                          public ::testing::WithParamInterface<InactiveCase> {};

// Either missing half, the callback or the enabled flag, must be enough to make the target
// inactive.
TEST_P(InactivePressable, NeitherShrinksNorTapsAndKeepsTheArrowCursor) {
  auto& target = place(GetParam().withTap ? Pressable::Callback([this] { ++taps_; }) : nullptr,
                       GetParam().enabled);
  EXPECT_FALSE(target.active());
  EXPECT_FALSE(target.get_can_focus());
  EXPECT_EQ(cursorOver(target), nullptr);

  press(target);
  // 80 ms is the full length of the press animation, so a shrink would be complete by now.
  advance(80ms);
  EXPECT_DOUBLE_EQ(target.scale(), 1.0);
  release(target);
  EXPECT_EQ(taps_, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, InactivePressable,
                         ::testing::Values(InactiveCase{"EnabledWithoutOnTap", true, false},
                                           InactiveCase{"DisabledWithOnTap", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PressableTest, ShrinksWhileHeldAndTapsOnceOnRelease) {
  auto& target = place([this] { ++taps_; }, true);
  GdkCursor* hand = handCursor();
  ASSERT_NE(hand, nullptr);
  // Compares pointers, so it relies on GDK giving out the same cursor object for the same name.
  // The reference is dropped once the comparison is done.
  EXPECT_EQ(cursorOver(target), hand);
  g_object_unref(hand);

  press(target);
  advance(40ms);
  // Half of the 0.035 shrink: 1 - 0.0175 = 0.9825, with a little room for rounding.
  EXPECT_NEAR(target.scale(), 1 - 0.035 / 2, 0.002) << "halfway through the 80 ms press";
  advance(40ms);
  EXPECT_DOUBLE_EQ(target.scale(), kPressedScale);
  EXPECT_EQ(taps_, 0) << "a tap completes on release";

  release(target);
  EXPECT_EQ(taps_, 1);
  advance(120ms);
  EXPECT_DOUBLE_EQ(target.scale(), 1.0);
}

TEST_F(PressableTest, TurningInactiveWhileHeldGrowsBackWithoutTapping) {
  auto& target = place([this] { ++taps_; }, true);
  press(target);
  advance(80ms);
  ASSERT_DOUBLE_EQ(target.scale(), kPressedScale);

  // Disabled between press and release: the scale must recover without waiting for the button, and
  // the release that follows must not count as a tap.
  target.setEnabled(false);
  advance(120ms);
  EXPECT_DOUBLE_EQ(target.scale(), 1.0);
  release(target);
  EXPECT_EQ(taps_, 0);
  EXPECT_EQ(cursorOver(target), nullptr);
}

TEST_F(PressableTest, EnterAndSpaceTapTheFocusedTarget) {
  auto& target = place([this] { ++taps_; }, true);
  target.grab_focus();
  ASSERT_TRUE(target.has_focus());
  for (guint keyval : {GDK_KEY_Return, GDK_KEY_space}) {
    // Compared with the count before this key, so a failure with Enter does not spoil the check
    // for Space.
    const int before = taps_;
    key(keyval);
    EXPECT_EQ(taps_, before + 1) << gdk_keyval_name(keyval);
  }
}

TEST_F(PressableTest, IsAnnouncedAsAButtonNamedByItsText) {
  auto& target = place([this] { ++taps_; }, true);
  auto accessible = target.get_accessible();
  EXPECT_EQ(accessible->get_name(), "Plan A");
  EXPECT_EQ(accessible->get_role(), Atk::ROLE_PUSH_BUTTON);
}

}  // namespace
