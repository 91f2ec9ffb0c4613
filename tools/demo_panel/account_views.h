#pragma once
// The signed-in user's account and subscription as the panel answers them,
// and the text behind the subscription URL.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "tools/demo_panel/panel_options.h"
#include "tools/demo_panel/panel_state.h"

namespace demo_panel {

// A plan that is neither expired nor used up: the user may use the nodes.
bool hasUsablePlan(const Account& account, Seconds now);
// Whole days until the traffic is reset; none without a reset date.
std::optional<int> daysUntilReset(const Account& account, Seconds now);

// user/info; only XiaoV2Board has auto-renewal.
nlohmann::json userInfo(const Account& account, PanelKind kind);
// user/getSubscribe.
nlohmann::json subscribeInfo(const PanelState& state, const Account& account, PanelKind kind,
                             const std::string& siteAddress, Seconds now);

std::string subscriptionUrl(const std::string& siteAddress, const Account& account);
// Base64 of one share link per line: the account facts first, then the
// nodes when the plan is usable.
std::string subscriptionText(const PanelState& state, const Account& account, Seconds now);
// The "subscription-userinfo" header panels send with it.
std::string subscriptionUserInfo(const Account& account);

}  // namespace demo_panel
