#pragma once
// The world the demo panel starts with: one signed-up user with a running
// plan, and everything the account pages list.
#include "tools/demo_panel/panel_state.h"

namespace demo_panel {

// The published demo account (see README.md); not a secret.
inline constexpr char kDemoEmail[] = "demo@example.com";
inline constexpr char kDemoPassword[] = "demo123456";
inline constexpr int kDemoAccountId = 1;

// Times are relative to `now`: the plan runs out in 20 days, orders and
// messages lie in the past.
PanelState seedPanelState(Seconds now);

}  // namespace demo_panel
