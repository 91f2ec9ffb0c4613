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

// Replaces the listed nodes with `count` made from them in turn, for a
// subscription of any size: node i keeps its seed's protocol and settings
// and gets id i + 1, the seed's name followed by " i", and its own port.
void repeatNodes(PanelState& state, int count);

}  // namespace demo_panel
