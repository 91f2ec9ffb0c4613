// Which arrangement and scale the home tab takes for a window's shape.
#include <gtest/gtest.h>

#include "app/screens/dash/home/home_page_state.h"

namespace {

using app::HomeLayoutKind;
using app::HomePageState;

TEST(HomeLayoutChoice, FollowsTheWindowShape) {
  struct Row {
    int width, height;
    HomeLayoutKind kind;
    double scale;
  };
  // The pairs sit on the boundaries. At width 700 a height of 599 is still a phone and 600 a
  // tablet, while 800x500 stays a phone, so width alone does not decide.
  const Row rows[] = {
      {400, 700, HomeLayoutKind::portrait, 1.0},
      {500, 900, HomeLayoutKind::portrait, 1.15},  // 1.25, clamped
      {400, 647, HomeLayoutKind::portrait, 1.0},
      {800, 500, HomeLayoutKind::landscapePhone, 1.15},
      {1200, 800, HomeLayoutKind::landscapeTablet, 1.15},
      {700, 599, HomeLayoutKind::landscapePhone, 1.15},
      {700, 600, HomeLayoutKind::landscapeTablet, 1.15},
      {300, 300, HomeLayoutKind::portrait, 1.0},  // square counts as portrait; never below 1
  };
  for (const auto& row : rows) {
    EXPECT_EQ(HomePageState::layoutFor(row.width, row.height), row.kind) << row.width << "x" << row.height;
    // This comparison allows for the last-digit rounding of a computed scale, which plain equality
    // would not.
    EXPECT_DOUBLE_EQ(HomePageState::scaleFactor(row.width, row.height), row.scale) << row.width << "x" << row.height;
  }
}

}  // namespace
