#include "app/services/singbox/protocols/hysteria2.h"

#include "app/models/json_read.h"
#include "app/services/singbox/protocols/link_uri.h"
#include "app/services/singbox/protocols/proto_utils.h"
#include "app/services/singbox/protocols/xboard_helpers.h"

namespace app {
namespace {

using nlohmann::json;
using Query = nlohmann::ordered_json;

// The obfuscation Hysteria2 servers offer.
constexpr std::string_view kSalamander = "salamander";

}  // namespace

std::optional<NodeRecord> Hysteria2::parseUri(std::string_view uri) {
  std::optional<LinkUri> link = LinkUri::parseShareLink(uri);
  if (!link) return std::nullopt;
  const LinkQuery& query = link->query;
  NodeRecord record(NodeProtocol::hysteria2, link->name, link->host, link->port, uri.size(), 5);
  record.setText(NodeKey::password, link->userInfo);
  record.setTextOrNull(NodeKey::sni, query.get("sni"));
  record.setFlag(NodeKey::insecure, query.isTrue("insecure"));
  record.setTextOrNull(NodeKey::obfsPassword, query.get("obfs-password"));
  if (const std::optional<std::string_view> obfs = query.get("obfs")) {
    record.setText(NodeKey::obfs, *obfs);
  }
  return record;
}

std::string Hysteria2::buildUri(const std::string& uuid, const json& node, NodeLayout layout) {
  return layout == NodeLayout::xboard ? _buildUriXboard(uuid, node) : _buildUriV2Board(uuid, node);
}

// V2Board writes port hopping into "port" ("443,5000-6000"): the link's port
// is the first one, and the range goes into "mport".
std::string Hysteria2::_buildUriV2Board(const std::string& uuid, const json& node) {
  const json tls = ProtoUtils::tlsSettings(node);
  const std::string ports = textOf(node, "port");
  // Cut at the first comma, then at the first hyphen: "5000-6000,443" gives "5000-6000" and then
  // "5000". Both views point into ports, which has to outlive them.
  const std::string_view firstPiece = std::string_view(ports).substr(0, ports.find(','));
  const std::string_view port = firstPiece.substr(0, firstPiece.find('-'));
  const bool hopping = ports.find_first_of(",-") != std::string::npos;

  std::string tail = "/?insecure=" + textOf(ProtoUtils::valueOr(tls, "allow_insecure", 0)) +
                     "&sni=" + textOf(ProtoUtils::valueOr(tls, "server_name", ""));
  const json obfs = ProtoUtils::valueOr(node, "obfs", nullptr);
  const json obfsPassword = ProtoUtils::valueOr(node, "obfs_password", nullptr);
  // Both values are needed, or neither is written. The password is escaped because the parser
  // reads a bare "+" as a space: "a+b" travels as "a%2Bb".
  if (!obfs.is_null() && !obfsPassword.is_null()) {
    tail += "&obfs=" + textOf(obfs) +
            "&obfs-password=" + ProtoUtils::encodeUriComponent(textOf(obfsPassword));
  }
  const json mport = ProtoUtils::valueOr(node, "mport", nullptr);
  // The text comes from the node's own mport field and is used only when port holds a comma or a
  // hyphen; with a plain port of 443 it is dropped.
  if (hopping && !mport.is_null()) tail += "&mport=" + textOf(mport);
  return ProtoUtils::linkOf("hysteria2", uuid, node, port, tail);
}

std::string Hysteria2::_buildUriXboard(const std::string& uuid, const json& node) {
  const json settings = XboardHelpers::settings(node);
  const json& tls = ProtoUtils::mapOrEmpty(settings, "tls");
  const json& obfs = ProtoUtils::mapOrEmpty(settings, "obfs");
  Query query = Query::object();
  query["sni"] = ProtoUtils::valueOr(tls, "server_name", nullptr);
  query["insecure"] = ProtoUtils::isTrueOrOne(tls, "allow_insecure") ? "1" : "0";
  if (ProtoUtils::isTrueOrOne(obfs, "open")) {
    query["obfs"] = kSalamander;
    // A missing password is null here, and buildQuery then leaves the key out.
    query["obfs-password"] = ProtoUtils::valueOr(obfs, "password", nullptr);
  }
  const std::string ports = textOf(node, "ports");
  if (!ports.empty()) query["mport"] = ports;
  return ProtoUtils::linkOf("hysteria2", XboardHelpers::credential(uuid, node), node,
                            textOf(node, "port"), "?" + ProtoUtils::buildQuery(query));
}

}  // namespace app
