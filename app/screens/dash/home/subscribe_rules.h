#pragma once
// What the subscription cards decide from the subscription: the usage
// colour, whether the traffic-reset and renew actions apply, and which
// period a renewal offers.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "app/components/theme/color_scheme.h"
#include "app/models/plan_data.h"
#include "app/models/subscribe_data.h"

namespace app {

// The error colour above 90 % used, orange above 70 %, else the primary.
Color usageColor(double percent, const ColorScheme& scheme);
// "42%": percent × 100, rounded.
std::string percentText(double percent);

// At least 95 % used and the plan sells a traffic reset.
bool resetApplies(const SubscribeData& subscribe, const PlanData& plan);
// The plan may be renewed and ends within the next 23 whole hours.
bool renewApplies(const SubscribeData& subscribe, const PlanData& plan,
                  std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// "home.unlimited", "home.expired_date" or "home.expire_date" with the
// expiry as local date and time, or only the date.
std::string expiryText(const SubscribeData& subscribe, bool dateOnly,
                       std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// Whole days left until the expiry (truncated); none without one.
std::optional<std::int64_t> daysLeft(const SubscribeData& subscribe,
                                     std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace app
