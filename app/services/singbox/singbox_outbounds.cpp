// Node records to sing-box outbounds, and the tags the nodes are known by.
#include <algorithm>
#include <cctype>
#include <deque>
#include <initializer_list>
#include <unordered_map>
#include <unordered_set>

#include "app/models/text_trim.h"
#include "app/services/singbox/json_text_writer.h"
#include "app/services/singbox/singbox_config_builder.h"

namespace app {
namespace {

using Value = std::optional<NodeValue>;

// The first value that is given, in order of preference.
Value firstGiven(std::initializer_list<Value> candidates) {
  for (const Value& candidate : candidates) {
    if (candidate) return candidate;
  }
  return std::nullopt;
}

// The value when its text form is not empty (only a text can have an empty
// one). Server names use this: links often carry "sni": "", and an empty
// name must fall back to the next candidate rather than name no server.
Value withText(const Value& value) {
  return value && value->isText() && value->text().empty() ? std::nullopt : value;
}

std::string textOr(const Value& value, std::string_view fallback) {
  return value ? value->textForm() : std::string(fallback);
}

bool isTrue(const Value& value) {
  return value && value->isTrue();
}

bool isText(const Value& value, std::string_view text) {
  return value && value->is(text);
}

std::string upperCased(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return upper;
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

Endpoint endpointOf(const NodeRecord& node) {
  Endpoint endpoint;
  endpoint.server =
      node.address().empty() ? textOr(node.get(NodeKey::address), "") : std::string(node.address());
  if (node.port()) {
    endpoint.port = *node.port();
  } else if (const Value port = node.get(NodeKey::port)) {
    endpoint.port = port->asInt().value_or(443);
  }
  endpoint.id = node.hasUuid()
                    ? std::string(node.uuid())
                    : textOr(firstGiven({node.get(NodeKey::id), node.get(NodeKey::uuid)}), "");
  return endpoint;
}

// One outbound, written member by member.
class OutboundWriter {
 public:
  OutboundWriter(JsonTextWriter& out, const NodeRecord& node, const Endpoint& endpoint)
      : out_(out), node_(node), endpoint_(endpoint) {}

  Value raw(NodeKey key) const { return node_.get(key); }

  void head(std::string_view type, const std::string& tag) {
    out_.beginObject();
    out_.member("type", type);
    out_.member("tag", tag);
    out_.member("server", endpoint_.server);
    out_.member("server_port", endpoint_.port);
  }

  // Server names resolve through the configuration's local DNS group,
  // never through the proxy they belong to.
  void domainResolver() { out_.member("domain_resolver", "dns-local"); }

  void transport() {
    const std::string network =
        textOr(firstGiven({raw(NodeKey::net), raw(NodeKey::network), raw(NodeKey::type)}), "tcp");
    if (network == "ws") {
      out_.key("transport");
      out_.beginObject();
      out_.member("type", "ws");
      out_.member("path", textOr(raw(NodeKey::path), "/"));
      if (const Value host = raw(NodeKey::host)) {
        out_.key("headers");
        out_.beginObject();
        out_.member("Host", host->textForm());
        out_.endObject();
      }
      out_.endObject();
      return;
    }
    if (network == "grpc") {
      out_.key("transport");
      out_.beginObject();
      out_.member("type", "grpc");
      out_.member("service_name",
                  textOr(firstGiven({raw(NodeKey::serviceName), raw(NodeKey::path)}), ""));
      out_.endObject();
      return;
    }
    // A VMess "tcp" node with HTTP header camouflage travels as HTTP.
    const Value type = raw(NodeKey::type);
    const bool httpOverTcp = network == "tcp" && type && type->textForm() == "http";
    if (network == "h2" || network == "http" || httpOverTcp) {
      out_.key("transport");
      out_.beginObject();
      out_.member("type", "http");
      const Value host = raw(NodeKey::host);
      if (httpOverTcp ? withText(host) : host) {
        // The host of an HTTP transport is a list in the core's format.
        out_.key("host");
        if (host->kind() == NodeValue::Kind::json && host->text().starts_with('[')) {
          out_.value(nlohmann::ordered_json::parse(host->text()));
        } else {
          out_.texts({host->textForm()});
        }
      }
      out_.member("path", textOr(raw(NodeKey::path), "/"));
      out_.endObject();
    }
  }

  void utls() {
    out_.key("utls");
    out_.beginObject();
    out_.member("enabled", withText(raw(NodeKey::fp)).has_value());
    out_.member("fingerprint", textOr(raw(NodeKey::fp), "chrome"));
    out_.endObject();
  }

  void reality() {
    out_.key("reality");
    out_.beginObject();
    out_.member("enabled", true);
    out_.member("public_key", textOr(raw(NodeKey::pbk), ""));
    out_.member("short_id", textOr(raw(NodeKey::sid), ""));
    out_.endObject();
  }

  // Opens "tls" with its first two members.
  void tlsHead() {
    out_.key("tls");
    out_.beginObject();
    out_.member("enabled", true);
    out_.member("server_name", textOr(withText(raw(NodeKey::sni)), endpoint_.server));
  }

  JsonTextWriter& out() { return out_; }
  const Endpoint& endpoint() const { return endpoint_; }
  const NodeRecord& node() const { return node_; }

 private:
  JsonTextWriter& out_;
  const NodeRecord& node_;
  const Endpoint& endpoint_;
};

void vless(OutboundWriter& w, const std::string& tag) {
  JsonTextWriter& out = w.out();
  w.head("vless", tag);
  out.member("uuid", w.endpoint().id);
  w.domainResolver();
  out.member("packet_encoding", "xudp");
  if (const Value flow = withText(w.raw(NodeKey::flow))) out.member("flow", flow->textForm());
  const std::string security = textOr(
      firstGiven({w.raw(NodeKey::security), w.raw(NodeKey::tls), w.raw(NodeKey::securityType)}),
      "");
  if (security == "tls" || security == "reality" || isTrue(w.raw(NodeKey::tls))) {
    w.tlsHead();
    out.member("insecure",
               isTrue(w.raw(NodeKey::allowInsecure)) || isTrue(w.raw(NodeKey::skipCertVerify)));
    w.utls();
    if (security == "reality") w.reality();
    out.endObject();
  }
  w.transport();
  out.endObject();
}

void vmess(OutboundWriter& w, const std::string& tag) {
  JsonTextWriter& out = w.out();
  w.head("vmess", tag);
  out.member("uuid", w.endpoint().id);
  const Value alterId = firstGiven({w.raw(NodeKey::alterId), w.raw(NodeKey::aid)});
  out.member("alter_id", alterId ? alterId->asInt().value_or(0) : 0);
  out.member("security", textOr(w.raw(NodeKey::scy), "auto"));
  w.domainResolver();
  if (isText(w.raw(NodeKey::tls), "tls") || isText(w.raw(NodeKey::security), "tls")) {
    out.key("tls");
    out.beginObject();
    out.member("enabled", true);
    out.member("server_name",
               textOr(firstGiven({withText(w.raw(NodeKey::sni)), withText(w.raw(NodeKey::host))}),
                      w.endpoint().server));
    out.endObject();
  }
  w.transport();
  out.endObject();
}

void trojan(OutboundWriter& w, const std::string& tag) {
  JsonTextWriter& out = w.out();
  w.head("trojan", tag);
  out.member("password", textOr(w.raw(NodeKey::password), w.endpoint().id));
  w.domainResolver();
  w.tlsHead();
  out.member("insecure", isTrue(w.raw(NodeKey::allowInsecure)));
  out.endObject();
  w.transport();
  out.endObject();
}

void shadowsocks(OutboundWriter& w, const std::string& tag) {
  JsonTextWriter& out = w.out();
  w.head("shadowsocks", tag);
  out.member("method",
             textOr(firstGiven({w.raw(NodeKey::method), w.raw(NodeKey::cipher)}), "aes-256-gcm"));
  out.member("password", textOr(w.raw(NodeKey::password), ""));
  w.domainResolver();
  if (const Value plugin = w.raw(NodeKey::plugin)) out.member("plugin", plugin->textForm());
  if (const Value options = w.raw(NodeKey::pluginOpts)) {
    out.member("plugin_opts", options->textForm());
  }
  out.endObject();
}

void hysteria2(OutboundWriter& w, const std::string& tag) {
  JsonTextWriter& out = w.out();
  w.head("hysteria2", tag);
  out.member("password",
             textOr(firstGiven({w.raw(NodeKey::password), w.raw(NodeKey::auth)}), w.endpoint().id));
  w.domainResolver();
  if (const Value obfsType = withText(w.raw(NodeKey::obfs))) {
    out.key("obfs");
    out.beginObject();
    out.member("type", obfsType->textForm());
    out.member(
        "password",
        textOr(firstGiven({w.raw(NodeKey::obfsPassword), w.raw(NodeKey::obfsPasswordDashed)}), ""));
    out.endObject();
  }
  w.tlsHead();
  out.member("insecure",
             isTrue(w.raw(NodeKey::insecure)) || isTrue(w.raw(NodeKey::skipCertVerify)));
  out.endObject();
  out.endObject();
}

void anytls(OutboundWriter& w, const std::string& tag) {
  JsonTextWriter& out = w.out();
  w.head("anytls", tag);
  out.member("password", textOr(w.raw(NodeKey::password), ""));
  w.domainResolver();
  w.tlsHead();
  out.member("insecure", isTrue(w.raw(NodeKey::insecure)));
  out.key("alpn");
  out.texts({"h2", "http/1.1"});
  w.utls();
  if (isText(w.raw(NodeKey::security), "reality")) w.reality();
  out.endObject();
  w.transport();
  out.endObject();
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
  if (const std::string_view name = trimmed(node.name()); !name.empty()) {
    return std::string(name);
  }
  const std::string_view protocol = protocolName(node.protocol());
  return (protocol.empty() ? std::string("PROXY") : upperCased(protocol)) + "-" +
         std::string(trimmed(node.address())) + "-" + std::to_string(index);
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

bool SingboxConfigBuilder::writeOutboundFromNode(JsonTextWriter& out, const NodeRecord& node,
                                                 const std::string& tag) {
  const Endpoint endpoint = endpointOf(node);
  OutboundWriter writer(out, node, endpoint);
  switch (node.protocol()) {
    case NodeProtocol::vless:
      vless(writer, tag);
      return true;
    case NodeProtocol::vmess:
      vmess(writer, tag);
      return true;
    case NodeProtocol::trojan:
      trojan(writer, tag);
      return true;
    case NodeProtocol::shadowsocks:
      shadowsocks(writer, tag);
      return true;
    case NodeProtocol::hysteria2:
      hysteria2(writer, tag);
      return true;
    case NodeProtocol::anytls:
      anytls(writer, tag);
      return true;
    case NodeProtocol::none:
      break;
  }
  return false;
}

std::optional<nlohmann::ordered_json> SingboxConfigBuilder::_buildOutboundFromNode(
    const NodeRecord& node, const std::string& tag) {
  std::string text;
  JsonTextWriter out(text);
  if (!writeOutboundFromNode(out, node, tag)) return std::nullopt;
  return nlohmann::ordered_json::parse(text);
}

std::optional<nlohmann::ordered_json> SingboxConfigBuilder::_buildTransportFromRaw(
    const NodeRecord& raw) {
  // The transport is the last member an outbound writes: written inside an
  // object of its own, it is that object's only member.
  std::string text;
  JsonTextWriter out(text);
  const Endpoint endpoint;
  OutboundWriter writer(out, raw, endpoint);
  out.beginObject();
  writer.transport();
  out.endObject();
  const nlohmann::ordered_json wrapped = nlohmann::ordered_json::parse(text);
  if (!wrapped.contains("transport")) return std::nullopt;
  return wrapped["transport"];
}

}  // namespace app
