#pragma once
// A user's routing rule: traffic matching the entries goes through the proxy,
// directly, or is blocked. Stored as JSON in the preferences; read leniently,
// because the stored text may come from older versions or hand edits.
#include <string>

#include <nlohmann/json.hpp>

namespace app {

struct RoutingRule {
  // "domain", "domain_suffix", "domain_keyword", "ip_cidr", "process_name" or
  // "package_name"; other kinds are kept but left out of the core's routing.
  std::string type;
  // One or more entries separated by line feeds or commas.
  std::string value;
  std::string comment;
  // "proxy", "direct" or "block".
  std::string outbound = "proxy";
  bool enabled = true;

  // Missing keys take their defaults and non-text values their text form;
  // an unknown outbound reads as "proxy", and only the boolean false
  // disables.
  static RoutingRule fromJson(const nlohmann::json& map);
  // "type", "value", "comment", "outbound", "enabled", in this order.
  nlohmann::ordered_json toJson() const;

  bool operator==(const RoutingRule&) const = default;
};

}  // namespace app
