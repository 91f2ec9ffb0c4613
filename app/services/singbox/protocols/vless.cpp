#include "app/services/singbox/protocols/vless.h"

#include "app/models/json_read.h"
#include "app/services/singbox/protocols/link_uri.h"
#include "app/services/singbox/protocols/proto_utils.h"
#include "app/services/singbox/protocols/xboard_helpers.h"

namespace app {
namespace {

using nlohmann::json;
using Query = nlohmann::ordered_json;

constexpr std::string_view kMlkemEncryption = "mlkem768x25519plus";

// Gives null without an "alpn" key, else an array of its comma-separated pieces. For "h2,http/1.1"
// the first comma is at 2, so "h2" is stored and start becomes 3; the next search finds none and
// the rest is the last entry. Empty pieces are kept, so an empty value gives a list with one empty
// text.
json alpnList(const LinkQuery& query) {
  const std::optional<std::string_view> alpn = query.get("alpn");
  if (!alpn) return nullptr;
  json list = json::array();
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = alpn->find(',', start);
    // After the last comma the count is npos minus start, still larger than what remains, and
    // substr cuts it to the end of the text.
    list.push_back(alpn->substr(start, comma - start));
    // This test has to come before start moves on: npos + 1 wraps to 0 and the loop would begin
    // again without end.
    if (comma == std::string_view::npos) return list;
    start = comma + 1;
  }
}

// "mlkem768x25519plus.mode.rtt[.padding].password", the VLESS encryption
// text of a post-quantum server.
std::string mlkemEncryption(const json& settings) {
  // With neither "mode" nor "rtt" given, the text starts as "mlkem768x25519plus.native.1rtt".
  std::string text = std::string(kMlkemEncryption) + "." +
                     textOf(ProtoUtils::valueOr(settings, "mode", "native")) + "." +
                     textOf(ProtoUtils::valueOr(settings, "rtt", "1rtt"));
  const std::string padding = textOf(settings, "client_padding");
  // The dot is added together with the padding, so a missing padding leaves no empty field:
  // password "pw" gives "...1rtt.pw", and padding "p" makes it "...1rtt.p.pw".
  if (!padding.empty()) text += "." + padding;
  return text + "." + textOf(settings, "password");
}

// KCP rides on the query's "path" (its seed) and "type" (its header type).
void addXboardKcp(const json& settings, Query& query) {
  const json& transport = ProtoUtils::mapOrEmpty(settings, "network_settings");
  query["path"] = ProtoUtils::valueOr(transport, "seed", nullptr);
  query["type"] = ProtoUtils::valueOr(ProtoUtils::mapOrEmpty(transport, "header"), "type", "none");
}

}  // namespace

std::optional<NodeRecord> Vless::parseUri(std::string_view uri) {
  std::optional<LinkUri> link = LinkUri::parseShareLink(uri);
  if (!link) return std::nullopt;
  const LinkQuery& query = link->query;
  NodeRecord record(NodeProtocol::vless, link->name, link->host, link->port, uri.size(), 11);
  record.setUuid(link->userInfo);
  record.setText(NodeKey::type, query.get("type").value_or("tcp"));
  record.setJson(NodeKey::alpn, alpnList(query));
  for (const NodeKey key :
       {NodeKey::security, NodeKey::sni, NodeKey::host, NodeKey::path, NodeKey::fp, NodeKey::pbk,
        NodeKey::sid, NodeKey::flow, NodeKey::serviceName}) {
    record.setTextOrNull(key, query.get(keyName(key)));
  }
  return record;
}

std::string Vless::buildUri(const std::string& uuid, const json& node, NodeLayout layout) {
  return layout == NodeLayout::xboard ? _buildUriXboard(uuid, node) : _buildUriV2Board(uuid, node);
}

std::string Vless::_buildUriV2Board(const std::string& uuid, const json& node) {
  const json* tlsValue = memberOf(node, "tls");
  // A missing or unreadable "tls" counts as 0, which means no TLS.
  const std::int64_t level = tlsValue ? ProtoUtils::integerOf(*tlsValue).value_or(0) : 0;
  const json tls = ProtoUtils::tlsSettings(node);
  Query query = Query::object();
  query["type"] = ProtoUtils::valueOr(node, "network", "tcp");
  query["encryption"] = "none";
  // Setting a key again later replaces its value but keeps its place, so these defaults also fix
  // the order of the parameters.
  query["host"] = "";
  query["path"] = "";
  query["headerType"] = "none";
  query["quicSecurity"] = "none";
  query["serviceName"] = "";
  // Levels other than 0 and REALITY count as TLS, so 1 and 3 both give "tls".
  query["security"] = level == 0 ? "" : level == ProtoUtils::kRealityLevel ? "reality" : "tls";
  query["flow"] = ProtoUtils::valueOr(node, "flow", "");
  query["fp"] = ProtoUtils::valueOr(tls, "fingerprint", "chrome");
  query["insecure"] = ProtoUtils::valueOr(tls, "allow_insecure", 0);
  if (level != 0) query["sni"] = ProtoUtils::valueOr(tls, "server_name", "");
  if (level == ProtoUtils::kRealityLevel) {
    query["pbk"] = ProtoUtils::valueOr(tls, "public_key", "");
    query["sid"] = ProtoUtils::valueOr(tls, "short_id", "");
  }
  ProtoUtils::applyEch(tls, query);
  // The "none" set above stays unless the node has the settings map and also names this
  // encryption; settings left over beside another value are ignored.
  if (const json* settings = ProtoUtils::mapMember(node, "encryption_settings");
      settings && textOf(node, "encryption") == kMlkemEncryption) {
    query["encryption"] = mlkemEncryption(*settings);
  }
  ProtoUtils::configureNetworkSettings(node, query);
  return ProtoUtils::buildUriString(uuid, node, query);
}

std::string Vless::_buildUriXboard(const std::string& uuid, const json& node) {
  const json settings = XboardHelpers::settings(node);
  const json& encryption = ProtoUtils::mapOrEmpty(settings, "encryption");
  const json& tls = ProtoUtils::mapOrEmpty(settings, "tls_settings");
  const json* utls = memberOf(settings, "utls");
  const std::optional<std::string> fingerprint =
      utls ? XboardHelpers::fingerprint(*utls) : std::nullopt;

  Query query = Query::object();
  // For an xhttp node addTransport replaces this with the transport's own mode, or "auto".
  query["mode"] = "multi";
  query["security"] = "";
  // The flag decides first: an encryption text beside a flag that is off is ignored and "none" is
  // written.
  query["encryption"] = ProtoUtils::isTrueOrOne(encryption, "enabled")
                            ? ProtoUtils::valueOr(encryption, "encryption", "none")
                            : json("none");
  query["type"] = XboardHelpers::network(settings);
  query["flow"] = ProtoUtils::valueOr(settings, "flow", "");
  // An unreadable level falls back to 0 and so to a link without TLS, where Trojan's builder falls
  // back to TLS. A level that is neither TLS nor REALITY leaves "security" empty, unlike in the
  // V2Board builder.
  const std::int64_t level = XboardHelpers::tlsLevel(settings, 0);
  if (level == ProtoUtils::kTlsLevel) {
    query["security"] = "tls";
    if (fingerprint) query["fp"] = *fingerprint;
    query["sni"] = ProtoUtils::valueOr(tls, "server_name", nullptr);
    if (ProtoUtils::isTrueOrOne(tls, "allow_insecure")) query["allowInsecure"] = "1";
  } else if (level == ProtoUtils::kRealityLevel) {
    const json& reality = ProtoUtils::mapOrEmpty(settings, "reality_settings");
    query["security"] = "reality";
    query["pbk"] = ProtoUtils::valueOr(reality, "public_key", "");
    query["sid"] = ProtoUtils::valueOr(reality, "short_id", "");
    query["sni"] = ProtoUtils::valueOr(reality, "server_name", "");
    query["servername"] = query["sni"];
    query["spx"] = "/";
    if (fingerprint) query["fp"] = *fingerprint;
  }
  // addTransport has no branch for kcp and would leave the query as it is, so the seed and header
  // type are added here.
  if (XboardHelpers::network(settings) == "kcp") {
    addXboardKcp(settings, query);
  } else {
    XboardHelpers::addTransport(settings, node, query);
  }
  return ProtoUtils::buildUriString(XboardHelpers::credential(uuid, node), node, query);
}

}  // namespace app
