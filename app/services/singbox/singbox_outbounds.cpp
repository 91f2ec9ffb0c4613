// Node records to sing-box outbounds, and the tags the nodes are known by.
#include <algorithm>
#include <cctype>
#include <deque>
#include <initializer_list>
#include <unordered_map>
#include <unordered_set>

#include "app/models/json_read.h"
#include "app/models/text_trim.h"
#include "app/services/singbox/node_fields.h"
#include "app/services/singbox/singbox_config_builder.h"

namespace app {
namespace {

using Json = nlohmann::json;
using Ordered = nlohmann::ordered_json;

// The first value that is given, in order of preference.
const Json* firstGiven(std::initializer_list<const Json*> candidates) {
  // Only the pointer is tested, so a given but empty text still wins over a later candidate.
  // Callers that must skip empty texts wrap the candidate in withText first.
  for (const Json* candidate : candidates) {
    if (candidate) return candidate;
  }
  return nullptr;
}

// The value when its text form is not empty (only a text can have an empty
// one). Server names use this: links often carry "sni": "", and an empty
// name must fall back to the next candidate rather than name no server.
const Json* withText(const Json* value) {
  return value && value->is_string() && value->get_ref<const std::string&>().empty() ? nullptr
                                                                                     : value;
}

// The fallback replaces a missing value only; a given empty text is returned as it is.
std::string textOr(const Json* value, std::string_view fallback) {
  return value ? textOf(*value) : std::string(fallback);
}

// The comparison is exact, so "TLS" does not match "tls". The type is checked first because
// get_ref throws on a value of another type.
bool isText(const Json* value, std::string_view text) {
  return value && value->is_string() && value->get_ref<const std::string&>() == text;
}

// Only a JSON boolean counts: the text "true" and the number 1 both give false. The flags that
// switch certificate checks off go through here, so anything else leaves the checks on.
bool isTrue(const Json* value) {
  return value && value->is_boolean() && value->get<bool>();
}

std::string lowerCased(std::string text) {
  // The bytes pass as unsigned char because std::tolower is undefined for negative values, which
  // the bytes of UTF-8 text can be where char is signed.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string upperCased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// An object with room for its members, so adding them never moves the
// earlier ones.
Ordered objectFor(std::size_t members) {
  // An ordered object is a vector of pairs, so it can reserve. The count is a hint rather than a
  // limit: one member too many costs a reallocation but does no harm.
  Ordered object = Ordered::object();
  object.get_ref<Ordered::object_t&>().reserve(members);
  return object;
}

// The settings every outbound reads, taken from the record first and from
// its raw settings second.
struct Endpoint {
  // Port 443 stands when no port is given or the given one cannot be read as an integer. The id
  // becomes the uuid of vless and vmess, and the password of trojan and hysteria2 nodes that carry
  // none.
  std::string server;
  std::int64_t port = 443;
  std::string id;
};

Endpoint endpointOf(const NodeFields& node, const NodeFields& raw) {
  Endpoint endpoint;
  endpoint.server = textOr(firstGiven({node.address, raw.address}), "");
  // The choice between record and raw settings is made before the number is read: a record port
  // that _asInt cannot read gives 443, even if the raw settings hold a usable one.
  if (const Json* port = firstGiven({node.port, raw.port})) {
    endpoint.port = _asInt(*port).value_or(443);
  }
  endpoint.id = textOr(firstGiven({node.uuid, raw.id, raw.uuid}), "");
  return endpoint;
}

Ordered outboundHead(std::string_view type, const std::string& tag, const Endpoint& endpoint) {
  // Ten is the largest outbound built here: vless has these four members plus uuid,
  // domain_resolver, packet_encoding, flow, tls and transport.
  Ordered outbound = objectFor(10);
  outbound["type"] = type;
  outbound["tag"] = tag;
  outbound["server"] = endpoint.server;
  outbound["server_port"] = endpoint.port;
  return outbound;
}

// Server names resolve through the configuration's local DNS group, never
// through the proxy they belong to.
void addDomainResolver(Ordered& outbound) {
  outbound["domain_resolver"] = "dns-local";
}

// The host of an HTTP transport is a list in the core's format.
Ordered hostList(const Json& host) {
  // A single host "h1" becomes ["h1"]; a list is passed on as it stands.
  return host.is_array() ? Ordered(host) : Ordered::array({textOf(host)});
}

std::optional<Ordered> transportOf(const NodeFields& raw) {
  // The key "type" has two meanings. Without net and network it names the transport itself; next
  // to a net of "tcp" it names the header camouflage tested below. So type "ws" alone gives a
  // WebSocket, while net "ws" with type "http" is still a WebSocket.
  const std::string network = textOr(firstGiven({raw.net, raw.network, raw.type}), "tcp");
  Ordered transport = objectFor(3);
  if (network == "ws") {
    transport["type"] = "ws";
    transport["path"] = textOr(raw.path, "/");
    // Indexing the absent "headers" member creates it as an object, so a node without a host gets
    // no headers at all.
    if (raw.host) transport["headers"]["Host"] = textOf(*raw.host);
    return transport;
  }
  if (network == "grpc") {
    transport["type"] = "grpc";
    // Some nodes carry the gRPC service name in the path field, so that is the second choice.
    transport["service_name"] = textOr(firstGiven({raw.serviceName, raw.path}), "");
    return transport;
  }
  // A VMess "tcp" node with HTTP header camouflage travels as HTTP.
  const bool httpOverTcp = network == "tcp" && raw.type && textOf(*raw.type) == "http";
  if (network == "h2" || network == "http" || httpOverTcp) {
    transport["type"] = "http";
    // With camouflage an empty host counts as absent and the member is left out; h2 and http pass
    // on whatever host is given. Either test is non-null only when raw.host is, which makes the
    // dereference valid.
    if (httpOverTcp ? withText(raw.host) : raw.host) transport["host"] = hostList(*raw.host);
    transport["path"] = textOr(raw.path, "/");
    return transport;
  }
  return std::nullopt;
}

void addTransport(Ordered& outbound, const NodeFields& raw) {
  if (auto transport = transportOf(raw)) outbound["transport"] = std::move(*transport);
}

Ordered utlsOf(const NodeFields& raw) {
  Ordered utls = objectFor(2);
  // A missing fingerprint and an empty one both leave uTLS disabled. The "chrome" default
  // therefore only fills the member of a disabled block.
  utls["enabled"] = withText(raw.fp) != nullptr;
  utls["fingerprint"] = textOr(raw.fp, "chrome");
  return utls;
}

Ordered realityOf(const NodeFields& raw) {
  Ordered reality = objectFor(3);
  reality["enabled"] = true;
  reality["public_key"] = textOr(raw.pbk, "");
  reality["short_id"] = textOr(raw.sid, "");
  return reality;
}

Ordered tlsHead(const NodeFields& raw, const Endpoint& endpoint) {
  // Room for six members, which anytls reaches with alpn, utls and reality all present; the other
  // protocols add fewer.
  Ordered tls = objectFor(6);
  tls["enabled"] = true;
  tls["server_name"] = textOr(withText(raw.sni), endpoint.server);
  return tls;
}

Ordered vless(const std::string& tag, const Endpoint& endpoint, const NodeFields& raw) {
  Ordered outbound = outboundHead("vless", tag, endpoint);
  outbound["uuid"] = endpoint.id;
  addDomainResolver(outbound);
  outbound["packet_encoding"] = "xudp";
  if (const Json* flow = withText(raw.flow)) outbound["flow"] = textOf(*flow);
  // The security name and the boolean form of tls are judged separately, because the name may come
  // from another field: security "none" together with tls true still gives a TLS block. Reality
  // needs the exact name and is added on top of TLS.
  const std::string security = textOr(firstGiven({raw.security, raw.tls, raw.securityType}), "");
  if (security == "tls" || security == "reality" || isTrue(raw.tls)) {
    Ordered tls = tlsHead(raw, endpoint);
    tls["insecure"] = isTrue(raw.allowInsecure) || isTrue(raw.skipCertVerify);
    tls["utls"] = utlsOf(raw);
    if (security == "reality") tls["reality"] = realityOf(raw);
    outbound["tls"] = std::move(tls);
  }
  addTransport(outbound, raw);
  return outbound;
}

Ordered vmess(const std::string& tag, const Endpoint& endpoint, const NodeFields& node,
              const NodeFields& raw) {
  Ordered outbound = outboundHead("vmess", tag, endpoint);
  outbound["uuid"] = endpoint.id;
  const Json* alterId = firstGiven({node.alterId, raw.aid});
  // A missing or unreadable alterId both end as 0.
  outbound["alter_id"] = alterId ? _asInt(*alterId).value_or(0) : 0;
  outbound["security"] = textOr(raw.scy, "auto");
  addDomainResolver(outbound);
  if (isText(raw.tls, "tls") || isText(raw.security, "tls")) {
    Ordered tls = objectFor(2);
    tls["enabled"] = true;
    // The name is chosen in the order sni, host, server address, skipping empty texts: sni "" with
    // host "h1" gives "h1". The other protocols use tlsHead, which does not look at the host.
    tls["server_name"] =
        textOr(firstGiven({withText(raw.sni), withText(raw.host)}), endpoint.server);
    outbound["tls"] = std::move(tls);
  }
  addTransport(outbound, raw);
  return outbound;
}

Ordered trojan(const std::string& tag, const Endpoint& endpoint, const NodeFields& raw) {
  Ordered outbound = outboundHead("trojan", tag, endpoint);
  // The id steps in only when no password is given; an empty password is kept.
  outbound["password"] = textOr(raw.password, endpoint.id);
  addDomainResolver(outbound);
  // The TLS block is added without looking at any security field, since Trojan runs inside TLS.
  Ordered tls = tlsHead(raw, endpoint);
  tls["insecure"] = isTrue(raw.allowInsecure);
  outbound["tls"] = std::move(tls);
  addTransport(outbound, raw);
  return outbound;
}

Ordered shadowsocks(const std::string& tag, const Endpoint& endpoint, const NodeFields& raw) {
  Ordered outbound = outboundHead("shadowsocks", tag, endpoint);
  outbound["method"] = textOr(firstGiven({raw.method, raw.cipher}), "aes-256-gcm");
  outbound["password"] = textOr(raw.password, "");
  addDomainResolver(outbound);
  if (raw.plugin) outbound["plugin"] = textOf(*raw.plugin);
  if (raw.pluginOpts) outbound["plugin_opts"] = textOf(*raw.pluginOpts);
  return outbound;
}

Ordered hysteria2(const std::string& tag, const Endpoint& endpoint, const NodeFields& raw) {
  Ordered outbound = outboundHead("hysteria2", tag, endpoint);
  // The secret may come as password or auth, and after those as the node's id.
  outbound["password"] = textOr(firstGiven({raw.password, raw.auth}), endpoint.id);
  addDomainResolver(outbound);
  if (const Json* obfsType = withText(raw.obfs)) {
    Ordered obfs = objectFor(2);
    obfs["type"] = textOf(*obfsType);
    obfs["password"] = textOr(firstGiven({raw.obfsPassword, raw.obfsPasswordDashed}), "");
    outbound["obfs"] = std::move(obfs);
  }
  // TLS is unconditional and no transport is added, since Hysteria2 brings its own over QUIC.
  Ordered tls = tlsHead(raw, endpoint);
  tls["insecure"] = isTrue(raw.insecure) || isTrue(raw.skipCertVerify);
  outbound["tls"] = std::move(tls);
  return outbound;
}

Ordered anytls(const std::string& tag, const Endpoint& endpoint, const NodeFields& raw) {
  Ordered outbound = outboundHead("anytls", tag, endpoint);
  outbound["password"] = textOr(raw.password, "");
  addDomainResolver(outbound);
  Ordered tls = tlsHead(raw, endpoint);
  tls["insecure"] = isTrue(raw.insecure);
  // The braces give a JSON array here: nlohmann::json makes an object of such a list only when
  // each element is itself a pair starting with a text.
  tls["alpn"] = {"h2", "http/1.1"};
  tls["utls"] = utlsOf(raw);
  if (isText(raw.security, "reality")) tls["reality"] = realityOf(raw);
  outbound["tls"] = std::move(tls);
  addTransport(outbound, raw);
  return outbound;
}

// Tags no node may take, since the document's own outbounds carry them.
const std::unordered_set<std::string_view>& fixedOutboundTags() {
  // Built on first use and then shared. The set holds views, so the group names must stay in place
  // for the whole run; regionGroupPatterns returns a reference to its list, not a copy.
  static const std::unordered_set<std::string_view> tags = [] {
    std::unordered_set<std::string_view> fixed{kSelectorTag, kAutoGroupTag, kDirectTag, kBlockTag};
    for (const RegionGroupPattern& group : SingboxConfigBuilder::regionGroupPatterns()) {
      fixed.insert(group.name);
    }
    return fixed;
  }();
  return tags;
}

}  // namespace

std::string SingboxConfigBuilder::nodeTag(const NodeRecord& node, std::size_t index) {
  // Names are texts; read them in place rather than copying each twice.
  std::string nameText;
  // The view points either into the node or into nameText, which is declared outside the branch so
  // that it outlives it.
  std::string_view name;
  if (const Json* value = memberOf(node, "name"); value && value->is_string()) {
    name = value->get_ref<const std::string&>();
  } else {
    name = nameText = textOf(node, "name");
  }
  if (const std::string_view trimmedName = trimmed(name); !trimmedName.empty()) {
    return std::string(trimmedName);
  }
  const Json* protocolValue = memberOf(node, "protocol");
  const std::string protocol =
      protocolValue && !protocolValue->is_null() ? textOf(*protocolValue) : "PROXY";
  const std::string address = textOf(node, "address");
  // A nameless "ss" node at address "h1" with index 3 becomes "SS-h1-3". The index comes from the
  // zero-based position in the list, so reordering a list renames its nameless nodes.
  return upperCased(protocol) + "-" + std::string(trimmed(address)) + "-" + std::to_string(index);
}

std::vector<std::string> SingboxConfigBuilder::nodeTags(const NodeList& nodes) {
  std::vector<std::string> tags;
  tags.reserve(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) tags.push_back(nodeTag(nodes[i], i));

  // The sets hold views into `tags`, the fixed names and `numbered` (a deque
  // keeps its elements in place), so a large list is not copied again; the
  // numbered tags replace their nodes' own only when no view is used any more.
  const std::unordered_set<std::string_view> ownTags(tags.begin(), tags.end());
  // Seeding with the fixed tags makes them count as taken before the first node: a node called
  // "direct" becomes "direct 2".
  std::unordered_set<std::string_view> givenOut(fixedOutboundTags().begin(),
                                                fixedOutboundTags().end());
  givenOut.reserve(givenOut.size() + tags.size());
  std::deque<std::string> numbered;
  std::vector<std::size_t> numberedNodes;
  // Taken numbers stay taken, so each name's search resumes where it stopped
  // (many nodes of one name cost linear, not quadratic, time).
  std::unordered_map<std::string_view, unsigned> nextNumber;
  // For the names A, A, "A 2" the first keeps A. The second finds "A 2" to be the third node's own
  // name and becomes "A 3", and the third then keeps "A 2".
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (givenOut.insert(tags[i]).second) continue;
    // The reference lets the loop advance the stored number itself. It stops on the number just
    // used, which the next node of that name finds taken and steps past.
    unsigned& number = nextNumber.try_emplace(tags[i], 2).first->second;
    std::string candidate;
    for (;; ++number) {
      candidate = tags[i] + " " + std::to_string(number);
      if (!ownTags.contains(candidate) && !givenOut.contains(candidate)) break;
    }
    givenOut.insert(numbered.emplace_back(std::move(candidate)));
    numberedNodes.push_back(i);
  }
  for (std::size_t k = 0; k < numberedNodes.size(); ++k) {
    tags[numberedNodes[k]] = std::move(numbered[k]);
  }
  return tags;
}

std::optional<nlohmann::ordered_json> SingboxConfigBuilder::_buildOutboundFromNode(
    const NodeRecord& node, const std::string& tag) {
  const NodeFields record = nodeFieldsOf(node);
  // A node without raw settings gets an empty set of fields, so the builders fall back to the
  // record's own values and their defaults.
  const NodeFields raw = record.rawConfig ? nodeFieldsOf(*record.rawConfig) : NodeFields();
  const Endpoint endpoint = endpointOf(record, raw);
  // Lower-casing lets "VLESS" match, and only the record names the protocol, not its raw settings.
  // Vmess alone also receives the record's fields, for its alterId.
  const std::string protocol = lowerCased(textOr(record.protocol, ""));
  if (protocol == "vless") return vless(tag, endpoint, raw);
  if (protocol == "vmess") return vmess(tag, endpoint, record, raw);
  if (protocol == "trojan") return trojan(tag, endpoint, raw);
  if (protocol == "shadowsocks" || protocol == "ss") return shadowsocks(tag, endpoint, raw);
  if (protocol == "hysteria2" || protocol == "hy2") return hysteria2(tag, endpoint, raw);
  if (protocol == "anytls") return anytls(tag, endpoint, raw);
  return std::nullopt;
}

std::optional<nlohmann::ordered_json> SingboxConfigBuilder::_buildTransportFromRaw(
    const nlohmann::json& raw) {
  // The argument is the raw settings object itself, not the node record that contains it.
  return transportOf(nodeFieldsOf(raw));
}

}  // namespace app
