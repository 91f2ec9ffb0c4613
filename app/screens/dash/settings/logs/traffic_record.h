#pragma once
// One day of the user's traffic as the panel reports it: upload and
// download bytes, the billing multiplier and the day's Unix time stamp.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace app {

struct TrafficRecord {
  std::int64_t upload = 0;    // "u"
  std::int64_t download = 0;  // "d"
  std::string rate = "1";     // "server_rate", as the panel writes it
  std::int64_t recordAt = 0;  // "record_at", seconds

  // Missing or unreadable numbers count as 0, a missing rate as "1".
  static TrafficRecord fromJson(const nlohmann::json& object);

  // "2024-03-05": the day in the local time zone.
  std::string dateText() const;
  // "1.5x"
  std::string rateText() const { return rate + "x"; }
};

}  // namespace app
