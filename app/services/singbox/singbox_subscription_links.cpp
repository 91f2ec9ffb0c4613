// The link side of SingboxSubscription: share links to node records, and the
// panel's own node objects to share links.
#include <glib.h>

#include <string_view>

#include "app/models/json_read.h"
#include "app/services/singbox/protocols/any_tls.h"
#include "app/services/singbox/protocols/hysteria2.h"
#include "app/services/singbox/protocols/proto_utils.h"
#include "app/services/singbox/protocols/shadowsocks.h"
#include "app/services/singbox/protocols/trojan.h"
#include "app/services/singbox/protocols/vless.h"
#include "app/services/singbox/protocols/vmess.h"
#include "app/services/singbox/singbox_subscription.h"

namespace app {

std::optional<std::string> SingboxSubscription::_decodeBase64Flex(std::string_view text) {
  return ProtoUtils::decodeBase64Flex(text);
}

std::optional<NodeRecord> SingboxSubscription::_parseNodeUri(std::string_view line) {
  if (line.starts_with("vmess://")) return Vmess::parseUri(line);
  if (line.starts_with("vless://")) return Vless::parseUri(line);
  if (line.starts_with("trojan://")) return Trojan::parseUri(line);
  if (line.starts_with("ss://")) return Shadowsocks::parseUri(line);
  // Both spellings of the scheme go to the same parser, which receives the line with its prefix
  // still on.
  if (line.starts_with("hysteria2://") || line.starts_with("hy2://")) {
    return Hysteria2::parseUri(line);
  }
  if (line.starts_with("anytls://")) return AnyTls::parseUri(line);
  return std::nullopt;
}

std::optional<std::string> SingboxSubscription::_nativeToUri(const std::string& uuid,
                                                             const nlohmann::json& node,
                                                             NodeLayout layout) {
  // The port is looked up as a JSON value rather than as text only, so that a missing member, an
  // explicit null and an empty text can all be turned away before a builder runs.
  const nlohmann::json* port = memberOf(node, "port");
  if (textOf(node, "host").empty() || !port || port->is_null() || textOf(*port).empty()) {
    return std::nullopt;
  }
  std::string type = textOf(node, "type");
  // Folds ASCII letters only, whatever the locale, so "VLess" and "vless" choose the same builder.
  for (char& c : type) c = g_ascii_tolower(c);

  if (type == "shadowsocks" || type == "ss") return Shadowsocks::buildUri(uuid, node, layout);
  if (type == "vmess") return Vmess::buildUri(uuid, node, layout);
  if (type == "vless") return Vless::buildUri(uuid, node, layout);
  if (type == "trojan") return Trojan::buildUri(uuid, node, layout);
  // "hysteria" shares the builder of "hysteria2", so nodes of either type become links through the
  // same code.
  if (type == "hysteria" || type == "hysteria2" || type == "hy2") {
    return Hysteria2::buildUri(uuid, node, layout);
  }
  if (type == "anytls") return AnyTls::buildUri(uuid, node, layout);
  // The caller logs the type and name of such a node and leaves it out.
  return std::nullopt;
}

}  // namespace app
