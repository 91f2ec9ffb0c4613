#include "app/services/singbox/protocols/any_tls.h"

#include "app/models/json_read.h"
#include "app/services/singbox/protocols/link_uri.h"
#include "app/services/singbox/protocols/proto_utils.h"
#include "app/services/singbox/protocols/xboard_helpers.h"

namespace app {

using nlohmann::json;
using Query = nlohmann::ordered_json;

std::optional<NodeRecord> AnyTls::parseUri(std::string_view uri) {
  std::optional<LinkUri> link = LinkUri::parseShareLink(uri);
  if (!link) return std::nullopt;
  const LinkQuery& query = link->query;
  NodeRecord record(NodeProtocol::anytls, link->name, link->host, link->port, uri.size(), 11);
  record.setText(NodeKey::password, link->userInfo);
  record.setText(NodeKey::type, query.get("type").value_or("tcp"));
  record.setFlag(NodeKey::insecure, query.isTrue("insecure"));
  for (const NodeKey key : {NodeKey::sni, NodeKey::fp, NodeKey::security, NodeKey::pbk,
                            NodeKey::sid, NodeKey::host, NodeKey::path, NodeKey::serviceName}) {
    record.setTextOrNull(key, query.get(keyName(key)));
  }
  return record;
}

std::string AnyTls::buildUri(const std::string& uuid, const json& node, NodeLayout layout) {
  return layout == NodeLayout::xboard ? _buildUriXboard(uuid, node) : _buildUriV2Board(uuid, node);
}

std::string AnyTls::_buildUriV2Board(const std::string& uuid, const json& node) {
  const json tls = ProtoUtils::tlsSettings(node);
  Query query = Query::object();
  query["type"] = ProtoUtils::valueOr(node, "network", "tcp");
  // The node's own flag wins even when it is 0: insecure 0 with allow_insecure 1 gives 0.
  // allow_insecure counts only when insecure is missing or null.
  query["insecure"] =
      ProtoUtils::valueOr(node, "insecure", ProtoUtils::valueOr(tls, "allow_insecure", 0));
  query["fp"] = ProtoUtils::valueOr(tls, "fingerprint", "chrome");
  const json sni =
      ProtoUtils::valueOr(node, "server_name", ProtoUtils::valueOr(tls, "server_name", nullptr));
  if (!sni.is_null()) query["sni"] = sni;
  const json* level = memberOf(node, "tls");
  // integerOf lets the number 2 and the text "2" both select REALITY.
  if (level && ProtoUtils::integerOf(*level) == ProtoUtils::kRealityLevel) {
    query["security"] = "reality";
    query["pbk"] = ProtoUtils::valueOr(tls, "public_key", "");
    query["sid"] = ProtoUtils::valueOr(tls, "short_id", "");
  }
  if (!ProtoUtils::valueOr(node, "network", nullptr).is_null() &&
      !ProtoUtils::valueOr(node, "network_settings", nullptr).is_null()) {
    ProtoUtils::configureNetworkSettings(node, query);
  }
  return ProtoUtils::linkOf("anytls", uuid, node, textOf(node, "port"),
                            "/?" + ProtoUtils::buildQuery(query));
}

std::string AnyTls::_buildUriXboard(const std::string& uuid, const json& node) {
  const json settings = XboardHelpers::settings(node);
  // tls points into settings or at a shared empty map, so settings must stay alive until the query
  // is filled.
  const json& tls = ProtoUtils::mapOrEmpty(settings, "tls");
  Query query = Query::object();
  query["sni"] = ProtoUtils::valueOr(tls, "server_name", nullptr);
  query["insecure"] = ProtoUtils::isTrueOrOne(tls, "allow_insecure") ? "true" : "false";
  return ProtoUtils::linkOf("anytls", XboardHelpers::credential(uuid, node), node,
                            textOf(node, "port"), "?" + ProtoUtils::buildQuery(query));
}

}  // namespace app
