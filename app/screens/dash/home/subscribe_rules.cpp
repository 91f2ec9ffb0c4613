#include "app/screens/dash/home/subscribe_rules.h"

#include <cmath>

#include "app/components/theme/status_colors.h"
#include "app/platform/localization.h"

namespace app {

Color usageColor(double percent, const ColorScheme& scheme) {
  // Both limits are exclusive: exactly 0.9 is still kStatusFair and exactly 0.7 still primary.
  if (percent > 0.9) return scheme.error;
  if (percent > 0.7) return kStatusFair;
  return scheme.primary;
}

std::string percentText(double percent) {
  return std::to_string(std::lround(percent * 100)) + "%";
}

bool resetApplies(const SubscribeData& subscribe, const PlanData& plan) {
  // A missing reset price counts as 0 and so never offers a reset.
  return subscribe.usagePercent() >= 0.95 && plan.resetPrice.value_or(0) > 0;
}

bool renewApplies(const SubscribeData& subscribe, const PlanData& plan,
                  std::chrono::system_clock::time_point now) {
  if (!subscribe.expiredAt || subscribe.isExpired(now) || plan.renew != 1) return false;
  return *subscribe.secondsLeft(now) / 3600 <= 23;
}

std::string expiryText(const SubscribeData& subscribe, bool dateOnly,
                       std::chrono::system_clock::time_point now) {
  auto when = subscribe.expiredAtFormatted();
  if (!when) return tr("home.unlimited");
  // Relies on the formatted text starting with a ten-character date.
  if (dateOnly) *when = when->substr(0, 10);
  return tr(subscribe.isExpired(now) ? "home.expired_date" : "home.expire_date", *when);
}

std::optional<std::int64_t> daysLeft(const SubscribeData& subscribe,
                                     std::chrono::system_clock::time_point now) {
  const auto left = subscribe.secondsLeft(now);
  if (!left) return std::nullopt;
  return *left / 3600 / 24;
}

}  // namespace app
