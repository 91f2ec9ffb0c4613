#include "app/models/subscribe_data.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>

#include "app/models/json_read.h"

namespace app {

SubscribeData SubscribeData::fromJson(const nlohmann::json& data) {
  SubscribeData record;
  record.planId = _asInt(data, "plan_id");
  record.token = textOf(data, "token");
  record.expiredAt = _asInt(data, "expired_at");
  record.u = _asInt(data, "u").value_or(0);
  record.d = _asInt(data, "d").value_or(0);
  record.transferEnable = _asInt(data, "transfer_enable").value_or(0);
  record.email = textOf(data, "email");
  record.uuid = textOf(data, "uuid");
  if (const auto* plan = memberOf(data, "plan"); plan && plan->is_object()) record.plan = *plan;
  record.subscribeUrl = textOf(data, "subscribe_url");
  record.resetDay = _asInt(data, "reset_day");
  return record;
}

std::optional<std::int64_t> SubscribeData::secondsLeft(std::chrono::system_clock::time_point now) const {
  if (!expiredAt) return std::nullopt;
  const std::int64_t current = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  std::int64_t left = 0;
  if (__builtin_sub_overflow(*expiredAt, current, &left)) {
    left = *expiredAt > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  }
  return left;
}

bool SubscribeData::isExpired(std::chrono::system_clock::time_point now) const {
  // Compared in seconds: a far-away expiry turned into the clock's
  // nanoseconds would overflow.
  const auto left = secondsLeft(now);
  return left && *left < 0;
}

double SubscribeData::usagePercent() const {
  // Keeps the division below from meeting a zero or negative quota.
  if (transferEnable < 1) return 0;
  // Converted before adding, since the sum of two large counters could overflow the integer type.
  const double used = static_cast<double>(u) + static_cast<double>(d);
  return std::min(1.0, used / static_cast<double>(transferEnable));
}

std::optional<std::string> SubscribeData::expiredAtFormatted() const {
  if (!expiredAt) return std::nullopt;
  GDateTime* time = g_date_time_new_from_unix_local(*expiredAt);
  if (!time) return std::nullopt;  // beyond what a calendar date can hold
  gchar* text = g_date_time_format(time, "%Y-%m-%d %H:%M:%S");
  g_date_time_unref(time);
  std::string result = text ? text : "";
  g_free(text);
  return result;
}

std::string formatTraffic(std::int64_t bytes) {
  static constexpr std::array<const char*, 5> kUnits = {"B", "KB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes);
  std::size_t unit = 0;
  // 1536 becomes 1.50 KB after one step. The bound on unit stops at TB, so larger values just grow
  // there, as in "2048.00 TB".
  while (value >= 1024 && unit + 1 < kUnits.size()) {
    value /= 1024;
    ++unit;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %s", value, kUnits[unit]);
  return text;
}

}  // namespace app
