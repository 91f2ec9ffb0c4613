#pragma once
// A chain proxy: an extra SOCKS5 or HTTP proxy that the core reaches through
// one of the subscription's outbounds (the detour). Stored as JSON in the
// preferences, its password in the desktop's secret store.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace app {

struct ChainProxy {
  // The configuration's automatic group: a detour that always exists.
  static constexpr std::string_view kDefaultDetour = "自动选择（推荐）";

  // The outbound tag; unique among chain proxies and node tags.
  std::string name;
  // "socks" or "http".
  std::string type = "socks";
  std::string server;
  // 0 means unset.
  int port = 0;
  std::string username;
  std::string password;
  std::string detour{kDefaultDetour};
  bool enabled = true;

  // Missing keys take their defaults and non-text values their text form; a
  // port may be a number or a text (0 when it does not parse or lies beyond
  // any port), an unknown type reads as "socks", a blank detour as the
  // automatic group, and only the boolean false disables.
  static ChainProxy fromJson(const nlohmann::json& map);
  // "name", "type", "server", "port", "username", "password", "detour",
  // "enabled", in this order.
  nlohmann::ordered_json toJson() const;

  bool operator==(const ChainProxy&) const = default;
};

}  // namespace app
