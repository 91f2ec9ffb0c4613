#pragma once
// Hysteria2 links: "hysteria2://" or "hy2://" + "password@host:port?query#name".
// The parser makes the node record; the builders turn the panel's own node
// objects of either layout into such a link.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/services/singbox/node_record.h"
#include "app/services/singbox/protocols/node_layout.h"

namespace app {

class Hysteria2 {
 public:
  // Nothing for a link that does not read; never throws.
  static std::optional<NodeRecord> parseUri(std::string_view uri);

  static std::string buildUri(const std::string& uuid, const nlohmann::json& node,
                              NodeLayout layout = nodeLayoutFromConfig());
  static std::string _buildUriV2Board(const std::string& uuid, const nlohmann::json& node);
  static std::string _buildUriXboard(const std::string& uuid, const nlohmann::json& node);
};

}  // namespace app
