#include "app/services/singbox/protocols/trojan.h"

#include "app/models/json_read.h"
#include "app/services/singbox/protocols/link_uri.h"
#include "app/services/singbox/protocols/proto_utils.h"
#include "app/services/singbox/protocols/xboard_helpers.h"

namespace app {

using nlohmann::json;
using Query = nlohmann::ordered_json;

std::optional<NodeRecord> Trojan::parseUri(std::string_view uri) {
  std::optional<LinkUri> link = LinkUri::parseShareLink(uri);
  if (!link) return std::nullopt;
  const LinkQuery& query = link->query;
  NodeRecord record(NodeProtocol::trojan, link->name, link->host, link->port, uri.size(), 7);
  record.setText(NodeKey::password, link->userInfo);
  record.setText(NodeKey::type, query.get("type").value_or("tcp"));
  record.setFlag(NodeKey::allowInsecure, query.isTrue("allowInsecure"));
  for (const NodeKey key : {NodeKey::sni, NodeKey::host, NodeKey::path, NodeKey::serviceName}) {
    record.setTextOrNull(key, query.get(keyName(key)));
  }
  return record;
}

std::string Trojan::buildUri(const std::string& uuid, const json& node, NodeLayout layout) {
  return layout == NodeLayout::xboard ? _buildUriXboard(uuid, node) : _buildUriV2Board(uuid, node);
}

std::string Trojan::_buildUriV2Board(const std::string& uuid, const json& node) {
  const json tls = ProtoUtils::tlsSettings(node);
  // The node's own name takes precedence over the one in the TLS settings; with neither, peer and
  // sni are still written, as empty text.
  const json sni =
      ProtoUtils::valueOr(node, "server_name", ProtoUtils::valueOr(tls, "server_name", ""));
  const std::string network = textOf(ProtoUtils::valueOr(node, "network", "tcp"));
  Query query = Query::object();
  query["allowInsecure"] =
      ProtoUtils::valueOr(node, "allow_insecure", ProtoUtils::valueOr(tls, "allow_insecure", 0));
  query["peer"] = sni;
  query["sni"] = sni;
  query["type"] = network;
  if (const std::optional<json> settings =
          ProtoUtils::nestedMap(node, {"network_settings", "networkSettings"})) {
    if (network == "grpc") {
      query["serviceName"] = ProtoUtils::valueOr(*settings, "serviceName", nullptr);
    } else if (network == "ws") {
      query["path"] = ProtoUtils::valueOr(*settings, "path", nullptr);
      query["host"] =
          ProtoUtils::valueOr(ProtoUtils::mapOrEmpty(*settings, "headers"), "Host", nullptr);
    }
  }
  ProtoUtils::applyEch(tls, query);
  return ProtoUtils::linkOf("trojan", uuid, node, textOf(node, "port"),
                            "?" + ProtoUtils::buildQuery(query));
}

std::string Trojan::_buildUriXboard(const std::string& uuid, const json& node) {
  const json settings = XboardHelpers::settings(node);
  Query query = Query::object();
  // A level that does not read still means TLS: Trojan has no plain form.
  if (XboardHelpers::tlsLevel(settings, ProtoUtils::kTlsLevel) == ProtoUtils::kRealityLevel) {
    const json& reality = ProtoUtils::mapOrEmpty(settings, "reality_settings");
    query["security"] = "reality";
    query["pbk"] = ProtoUtils::valueOr(reality, "public_key", "");
    query["sid"] = ProtoUtils::valueOr(reality, "short_id", "");
    query["sni"] = ProtoUtils::valueOr(reality, "server_name", "");
  } else {
    const json& tls = ProtoUtils::mapOrEmpty(settings, "tls_settings");
    query["allowInsecure"] = ProtoUtils::isTrueOrOne(tls, "allow_insecure") ? "true" : "false";
    const std::string serverName = textOf(tls, "server_name");
    // Without a name both keys are left out, unlike the V2Board builder, which writes them empty.
    if (!serverName.empty()) {
      query["peer"] = serverName;
      query["sni"] = serverName;
    }
  }
  if (const json* utls = memberOf(settings, "utls")) {
    if (std::optional<std::string> fp = XboardHelpers::fingerprint(*utls)) query["fp"] = *fp;
  }
  // A tcp node gets no key from this call, so its link has no "type"; parseUri fills in "tcp" when
  // it reads such a link back.
  XboardHelpers::addTransport(settings, node, query);
  return ProtoUtils::linkOf("trojan", XboardHelpers::credential(uuid, node), node,
                            textOf(node, "port"), "?" + ProtoUtils::buildQuery(query));
}

}  // namespace app
