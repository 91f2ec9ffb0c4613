#pragma once
// Readers for the XBoard layout of the panel's node objects, which keeps a
// node's settings in its "protocol_settings" map.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace app {

class XboardHelpers {
 public:
  // The node's "protocol_settings", an empty object when it has none.
  static nlohmann::json settings(const nlohmann::json& node);
  // A uTLS fingerprint given as text or as a map's "fingerprint".
  static std::optional<std::string> fingerprint(const nlohmann::json& value);

  // The user's credential in a link: the node's own "password" when it has
  // one, else the user's uuid.
  static std::string credential(const std::string& uuid, const nlohmann::json& node);
  // The settings' "tls" level (0 none, 1 TLS, 2 REALITY); `fallback` when it
  // does not read as a number.
  static std::int64_t tlsLevel(const nlohmann::json& settings, std::int64_t fallback);

  // The network of the settings ("tcp" when missing).
  static std::string network(const nlohmann::json& settings);
  // The query keys of a VLESS or Trojan link for the settings' network:
  // "type" and the WebSocket, gRPC, HTTP/2, HTTPUpgrade or XHTTP keys.
  static void addTransport(const nlohmann::json& settings, const nlohmann::json& node,
                           nlohmann::ordered_json& query);

  // Transport pieces, read from the settings' "network_settings" map:
  // the "Host" of its "headers" (null when absent);
  static nlohmann::json headersHost(const nlohmann::json& networkSettings);
  // the HTTPUpgrade and XHTTP host: its own, else the node's, else "";
  static nlohmann::json upgradeHost(const nlohmann::json& networkSettings,
                                    const nlohmann::json& node);
  // the HTTP/2 "host", a list joined with ",";
  static nlohmann::json joinedHosts(const nlohmann::json& networkSettings);
  // the XHTTP "extra" as JSON text when it is a non-empty map, else null.
  static nlohmann::json extraText(const nlohmann::json& networkSettings);
};

}  // namespace app
