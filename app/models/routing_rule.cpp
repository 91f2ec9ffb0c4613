/*
 * Converts a routing rule from and to JSON; reading replaces what it cannot use with defaults, so
 * storing a loaded rule again writes it in normal form.
 */
#include "app/models/routing_rule.h"

#include "app/models/json_read.h"

namespace app {

RoutingRule RoutingRule::fromJson(const nlohmann::json& map) {
  RoutingRule rule;
  rule.type = textOf(map, "type");
  rule.value = textOf(map, "value");
  rule.comment = textOf(map, "comment");
  const std::string outbound = textOf(map, "outbound");
  if (outbound == "direct" || outbound == "block") rule.outbound = outbound;
  const nlohmann::json* enabled = memberOf(map, "enabled");
  // The text "false" and the number 0 are not booleans, so both leave the rule enabled.
  rule.enabled = !(enabled && enabled->is_boolean() && !enabled->get<bool>());
  return rule;
}

nlohmann::ordered_json RoutingRule::toJson() const {
  return {{"type", type},
          {"value", value},
          {"comment", comment},
          {"outbound", outbound},
          {"enabled", enabled}};
}

}  // namespace app
