#pragma once
// The signed-in user's subscription as the panel reports it ("user/getSubscribe"),
// and the byte-count text every traffic figure of the app uses.
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct SubscribeData {
  std::optional<std::int64_t> planId;
  std::string token;
  std::optional<std::int64_t> expiredAt;  // seconds since the epoch; none: never
  std::int64_t u = 0;                     // bytes uploaded
  std::int64_t d = 0;                     // bytes downloaded
  std::int64_t transferEnable = 0;        // byte quota
  std::string email;
  std::string uuid;
  // The plan object as the panel sent it (only when it is an object); the
  // subscription card reads it as a plan record.
  std::optional<nlohmann::json> plan;
  std::string subscribeUrl;
  std::optional<std::int64_t> resetDay;  // days until the traffic reset

  // Every key optional; members of the wrong type read as absent.
  static SubscribeData fromJson(const nlohmann::json& data);

  bool hasPlan() const { return planId.has_value(); }
  bool isExpired(std::chrono::system_clock::time_point now = std::chrono::system_clock::now()) const;
  // Seconds from `now` to the expiry (negative once past), counted in whole
  // seconds so no panel value can overflow; none when it never expires.
  std::optional<std::int64_t> secondsLeft(
      std::chrono::system_clock::time_point now = std::chrono::system_clock::now()) const;
  // (u + d) / quota, capped at 1; 0 without a quota.
  double usagePercent() const;
  // "2025-03-07 09:05:00" in local time; none when it never expires.
  std::optional<std::string> expiredAtFormatted() const;
};

// "0.00 B", "1.50 KB", … up to "TB", always two decimals.
std::string formatTraffic(std::int64_t bytes);

}  // namespace app
