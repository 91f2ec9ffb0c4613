/*
 * Converts a chain proxy to and from JSON. Reading starts from a default proxy and replaces only
 * what the map usefully supplies, so unsuitable values do not raise an error; writing puts out all
 * fields, the password included.
 */
#include "app/models/chain_proxy.h"

#include <limits>

#include "app/models/json_read.h"
#include "app/models/text_trim.h"

namespace app {

ChainProxy ChainProxy::fromJson(const nlohmann::json& map) {
  ChainProxy proxy;
  proxy.name = textOf(map, "name");
  if (textOf(map, "type") == "http") proxy.type = "http";
  proxy.server = textOf(map, "server");
  const std::optional<std::int64_t> port = _asInt(map, "port");
  // Beyond the integer range the value is no port at all; the configuration
  // leaves out anything outside 1–65535 anyway.
  if (port && *port >= std::numeric_limits<int>::min() &&
      *port <= std::numeric_limits<int>::max()) {
    proxy.port = static_cast<int>(*port);
  }
  proxy.username = textOf(map, "username");
  proxy.password = textOf(map, "password");
  // Trimming only decides whether the detour is blank; a non-blank one is stored with its
  // surrounding spaces.
  if (const std::string detour = textOf(map, "detour"); !trimmed(detour).empty()) {
    proxy.detour = detour;
  }
  const nlohmann::json* enabled = memberOf(map, "enabled");
  // Absent, null, 0 and the text "false" all leave the proxy enabled.
  proxy.enabled = !(enabled && enabled->is_boolean() && !enabled->get<bool>());
  return proxy;
}

nlohmann::ordered_json ChainProxy::toJson() const {
  return {{"name", name},         {"type", type},         {"server", server}, {"port", port},
          {"username", username}, {"password", password}, {"detour", detour}, {"enabled", enabled}};
}

}  // namespace app
