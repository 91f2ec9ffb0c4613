#pragma once
// Shadowsocks links: "ss://" with method and password in Base64 (SIP002 or
// the older whole-body form), "host:port", an optional plugin and "#name".
// The parser makes the node record; the builders turn the panel's own node
// objects of either layout into such a link.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/services/singbox/node_record.h"
#include "app/services/singbox/protocols/node_layout.h"

namespace app {

class Shadowsocks {
 public:
  // Nothing for a link that does not read; never throws.
  static std::optional<NodeRecord> parseUri(std::string_view uri);

  static std::string buildUri(const std::string& uuid, const nlohmann::json& node,
                              NodeLayout layout = nodeLayoutFromConfig());
  static std::string _buildUriV2Board(const std::string& uuid, const nlohmann::json& node);
  static std::string _buildUriXboard(const std::string& uuid, const nlohmann::json& node);

  // The user's password on a V2Board server: the uuid itself, or for the
  // 2022 ciphers the server key (from the node's creation time) and the user
  // key (from the uuid), each cut to the cipher's key length.
  static std::string derivePassword(std::string_view cipher, std::string_view uuid,
                                    std::string_view createdAt);
};

}  // namespace app
