#include "app/screens/dash/settings/logs/traffic_record.h"

#include <cstdio>
#include <ctime>

#include "app/models/json_read.h"

namespace app {

TrafficRecord TrafficRecord::fromJson(const nlohmann::json& object) {
  TrafficRecord record;
  record.upload = _asInt(object, "u").value_or(0);
  record.download = _asInt(object, "d").value_or(0);
  record.recordAt = _asInt(object, "record_at").value_or(0);
  const auto rate = object.find("server_rate");
  if (rate != object.end() && !rate->is_null()) record.rate = textOf(*rate);
  return record;
}

std::string TrafficRecord::dateText() const {
  const std::time_t stamp = static_cast<std::time_t>(recordAt);
  std::tm local{};
  if (localtime_r(&stamp, &local) == nullptr) return "";
  char text[32];
  std::snprintf(text, sizeof text, "%d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return text;
}

}  // namespace app
