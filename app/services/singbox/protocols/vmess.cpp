#include "app/services/singbox/protocols/vmess.h"

#include "app/models/json_read.h"
#include "app/platform/base64.h"
#include "app/services/singbox/protocols/proto_utils.h"
#include "app/services/singbox/protocols/xboard_helpers.h"

namespace app {
namespace {

using nlohmann::json;
using LinkJson = nlohmann::ordered_json;

constexpr std::string_view kScheme = "vmess://";
constexpr std::int64_t kDefaultPort = 443;
constexpr std::int64_t kLargestPort = 65535;

// An integer port as it is; any other value read from its text form. A port
// no server can have counts as unreadable too.
std::int64_t portOf(const json& value) {
  // A float, a boolean or a null is not tried at all and gives the default port.
  const bool readable =
      value.is_number_integer() || value.is_number_unsigned() || value.is_string();
  const std::optional<std::int64_t> port = readable ? _asInt(value) : std::nullopt;
  // Both ends of the range are accepted: 0 and 65535 stay as they are, while -1 and 65536 become
  // 443.
  return port && *port >= 0 && *port <= kLargestPort ? *port : kDefaultPort;
}

// The order of the keys is their priority, and a null member is passed over like a missing one.
// The pointer refers into the object, so it is valid only while that object lives and the member
// stays in place.
const json* firstNonNull(const json& object, std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys) {
    const json* member = memberOf(object, key);
    if (member && !member->is_null()) return member;
  }
  return nullptr;
}

// The top-level members of a link's JSON object, in order. Read without a
// tree when every member is a plain value (the common case: a tree costs
// most of what reading a VMess link does), from a tree otherwise.
class LinkMembers : public nlohmann::json_sax<json> {
 public:
  // Nothing when the text is not a JSON object.
  static std::optional<LinkMembers> read(const std::string& text) {
    LinkMembers members;
    if (json::sax_parse(text, &members)) return members;
    if (!members.nested_) return std::nullopt;
    const json tree = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!tree.is_object()) return std::nullopt;
    LinkMembers fromTree;
    for (const auto& [key, value] : tree.items()) fromTree.members_.emplace_back(key, value);
    return fromTree;
  }

  // The member unless it is missing or null; a repeated key's last value.
  const json* find(std::string_view key) const {
    for (auto member = members_.rbegin(); member != members_.rend(); ++member) {
      if (member->first == key) return member->second.is_null() ? nullptr : &member->second;
    }
    return nullptr;
  }
  const json* firstOf(std::initializer_list<std::string_view> keys) const {
    for (std::string_view key : keys) {
      if (const json* member = find(key)) return member;
    }
    return nullptr;
  }
  std::string text(std::string_view key) const {
    const json* member = find(key);
    return member ? textOf(*member) : std::string();
  }
  const json& valueOr(std::string_view key, const json& fallback) const {
    const json* member = find(key);
    return member ? *member : fallback;
  }

  bool null() override { return plain(nullptr); }
  bool boolean(bool value) override { return plain(value); }
  bool number_integer(number_integer_t value) override { return plain(value); }
  bool number_unsigned(number_unsigned_t value) override { return plain(value); }
  bool number_float(number_float_t value, const string_t&) override { return plain(value); }
  bool string(string_t& value) override { return plain(std::move(value)); }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override {
    // The link's own object; one inside it needs the tree.
    if (depth_++ == 0) return true;
    nested_ = true;
    return false;
  }
  bool key(string_t& value) override {
    key_ = std::move(value);
    return true;
  }
  bool end_object() override {
    --depth_;
    return true;
  }
  bool start_array(std::size_t) override {
    nested_ = depth_ == 1;
    return false;
  }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  bool plain(json value) {
    if (depth_ != 1) return false;  // the text is not an object
    members_.emplace_back(std::move(key_), std::move(value));
    return true;
  }

  std::vector<std::pair<std::string, json>> members_;
  std::string key_;
  int depth_ = 0;
  bool nested_ = false;
};

// Panels write the flag as a number, a boolean or the text "1".
bool tlsOn(const json& object) {
  const json* tls = memberOf(object, "tls");
  if (!tls) return false;
  // Levels above 1 count as on too, so 2 gives true here.
  if (tls->is_number()) return *tls != 0;
  if (tls->is_boolean()) return tls->get<bool>();
  // Other texts, "true" among them, count as off.
  return tls->is_string() && tls->get_ref<const std::string&>() == "1";
}

// Dumps the object as compact JSON on one line. Invalid UTF-8, for instance in a node name, is
// replaced by U+FFFD; the default error handler would throw instead.
std::string linkOf(const LinkJson& config) {
  return std::string(kScheme) +
         base64Encode(config.dump(-1, ' ', false, LinkJson::error_handler_t::replace));
}

// The transport keys of the V2Board layout's network settings.
void addV2BoardTransport(std::string_view network, const json& settings, LinkJson& config) {
  if (network == "tcp") {
    const json& header = ProtoUtils::mapOrEmpty(settings, "header");
    // A tcp node without an http header keeps the builder's "none" type and its empty host and
    // path.
    if (textOf(header, "type") != "http") return;
    config["type"] = "http";
    if (const json* request = ProtoUtils::mapMember(header, "request")) {
      if (const json* host =
              ProtoUtils::firstElement(ProtoUtils::mapOrEmpty(*request, "headers"), "Host")) {
        config["host"] = *host;
      }
      if (const json* path = ProtoUtils::firstElement(*request, "path")) config["path"] = *path;
    }
  } else if (network == "ws") {
    config["path"] = ProtoUtils::valueOr(settings, "path", "");
    if (const json* headers = ProtoUtils::mapMember(settings, "headers")) {
      config["host"] = ProtoUtils::valueOr(*headers, "Host", "");
    }
    const json security = ProtoUtils::valueOr(settings, "security", nullptr);
    // Replaces the "auto" set by the builder, and only when the panel gives a value.
    if (!security.is_null()) config["scy"] = security;
  } else if (network == "grpc") {
    // The link has no key of its own for the gRPC service name, so it travels in "path", as the
    // kcp seed does below.
    config["path"] = ProtoUtils::valueOr(settings, "serviceName", "");
  } else if (network == "kcp") {
    const json seed = ProtoUtils::valueOr(settings, "seed", nullptr);
    if (!seed.is_null()) config["path"] = seed;
    if (const json* header = ProtoUtils::mapMember(settings, "header")) {
      config["type"] = ProtoUtils::valueOr(*header, "type", "none");
    }
  } else if (network == "httpupgrade" || network == "xhttp") {
    config["path"] = ProtoUtils::valueOr(settings, "path", "");
    config["host"] = ProtoUtils::valueOr(settings, "host", "");
    if (network == "xhttp") {
      config["mode"] = ProtoUtils::valueOr(settings, "mode", "auto");
      const json extra = ProtoUtils::valueOr(settings, "extra", nullptr);
      // The extra settings are stored as JSON text inside the JSON object, so a reader has to
      // parse them a second time.
      if (!extra.is_null()) config["extra"] = ProtoUtils::jsonText(extra);
    }
  }
}

// Sets `key` only when the panel gave a value.
void setPresent(LinkJson& config, const char* key, const json& value) {
  // Skipping a null leaves an earlier default such as the empty "path" in place; for "sni", which
  // has no default, the key stays out of the link.
  if (!value.is_null()) config[key] = value;
}

// The transport keys of the XBoard layout's network settings.
void addXboardTransport(std::string_view network, const json& settings, const json& node,
                        LinkJson& config) {
  if (network == "tcp") {
    const json& header = ProtoUtils::mapOrEmpty(settings, "header");
    const json type = ProtoUtils::valueOr(header, "type", "none");
    // Types other than "none" are passed through as given, while the V2Board helper accepts "http"
    // alone.
    if (type != "none") {
      config["type"] = type;
      if (const json* request = ProtoUtils::mapMember(header, "request")) {
        const json* path = ProtoUtils::firstElement(*request, "path");
        // Once there is a request map, a missing path becomes "/"; without that map the builder's
        // empty path stays.
        config["path"] = path ? *path : json("/");
        if (const json* host =
                ProtoUtils::firstElement(ProtoUtils::mapOrEmpty(*request, "headers"), "Host")) {
          config["host"] = *host;
        }
      }
    }
  } else if (network == "ws") {
    config["type"] = "ws";
    setPresent(config, "path", ProtoUtils::valueOr(settings, "path", nullptr));
    setPresent(config, "host", XboardHelpers::headersHost(settings));
  } else if (network == "grpc") {
    config["type"] = "grpc";
    setPresent(config, "path", ProtoUtils::valueOr(settings, "serviceName", nullptr));
  } else if (network == "h2") {
    config["net"] = "h2";
    config["type"] = "h2";
    setPresent(config, "path", ProtoUtils::valueOr(settings, "path", nullptr));
    setPresent(config, "host", XboardHelpers::joinedHosts(settings));
  } else if (network == "httpupgrade" || network == "xhttp") {
    config["net"] = network;
    config["type"] = network;
    setPresent(config, "path", ProtoUtils::valueOr(settings, "path", nullptr));
    // Needs no null check, because upgradeHost falls back to the node's address and then to empty
    // text.
    config["host"] = XboardHelpers::upgradeHost(settings, node);
    if (network == "xhttp") {
      config["mode"] = ProtoUtils::valueOr(settings, "mode", "auto");
      setPresent(config, "extra", XboardHelpers::extraText(settings));
    }
  }
}

}  // namespace

std::optional<NodeRecord> Vmess::parseUri(std::string_view uri) {
  if (uri.size() < kScheme.size()) return std::nullopt;
  const std::optional<std::string> text = ProtoUtils::decodeBase64Flex(uri.substr(kScheme.size()));
  if (!text || text->empty()) return std::nullopt;
  const std::optional<LinkMembers> link = LinkMembers::read(*text);
  if (!link) return std::nullopt;

  const json* port = link->firstOf({"port", "server_port", "add_port"});
  const json* address = link->firstOf({"add", "host"});
  const std::int64_t aid = ProtoUtils::integerOf(json(link->text("aid"))).value_or(0);

  NodeRecord record(NodeProtocol::vmess, link->text("ps"), address ? textOf(*address) : "",
                    port ? portOf(*port) : kDefaultPort, text->size(), 10);
  record.setUuid(link->text("id"));
  record.setInteger(NodeKey::aid, aid);
  record.setJson(NodeKey::scy, link->valueOr("scy", "auto"));
  record.setJson(NodeKey::net, link->valueOr("net", "tcp"));
  for (const NodeKey key : {NodeKey::type, NodeKey::host, NodeKey::path, NodeKey::tls, NodeKey::sni,
                            NodeKey::alpn, NodeKey::fp}) {
    record.setJson(key, link->valueOr(keyName(key), nullptr));
  }
  return record;
}

std::string Vmess::buildUri(const std::string& uuid, const json& node, NodeLayout layout) {
  return layout == NodeLayout::xboard ? _buildUriXboard(uuid, node) : _buildUriV2Board(uuid, node);
}

std::string Vmess::_buildUriV2Board(const std::string& uuid, const json& node) {
  const bool tls = tlsOn(node);
  const std::string network = textOf(ProtoUtils::valueOr(node, "network", "tcp"));
  LinkJson config = LinkJson::object();
  config["v"] = "2";
  config["ps"] = textOf(node, "name");
  // The address goes into JSON, not into a URI authority: an IPv6 address
  // in brackets would reach the core as an unresolvable host name.
  config["add"] = textOf(node, "host");
  config["port"] = textOf(node, "port");
  config["id"] = uuid;
  config["aid"] = "0";
  config["scy"] = "auto";
  config["net"] = network;
  config["type"] = "none";
  config["host"] = "";
  config["path"] = "";
  config["tls"] = tls ? "tls" : "";
  config["fp"] = "chrome";
  if (tls) {
    const json settings = ProtoUtils::tlsSettings(node);
    // Either spelling is accepted, with the snake-case one first; a missing or unreadable flag
    // gives 0. Without TLS neither this key nor "sni" is written.
    const json* insecure = firstNonNull(settings, {"allow_insecure", "allowInsecure"});
    config["allowInsecure"] = insecure ? ProtoUtils::integerOf(*insecure).value_or(0) : 0;
    config["sni"] = ProtoUtils::valueOr(settings, "server_name",
                                        ProtoUtils::valueOr(settings, "serverName", ""));
  }
  // Runs after the defaults so that the transport's values win. Absent network settings are passed
  // as an empty object, which lets the helper read its keys without a null check.
  addV2BoardTransport(
      network,
      ProtoUtils::nestedMap(node, {"networkSettings", "network_settings"}).value_or(json::object()),
      config);
  return linkOf(config);
}

std::string Vmess::_buildUriXboard(const std::string& uuid, const json& node) {
  const json settings = XboardHelpers::settings(node);
  const std::string network = textOf(ProtoUtils::valueOr(settings, "network", "tcp"));
  LinkJson config = LinkJson::object();
  config["v"] = "2";
  config["ps"] = textOf(node, "name");
  config["add"] = textOf(node, "host");
  config["port"] = textOf(node, "port");
  // A password on the node takes the place of the user's uuid here, while the V2Board builder
  // writes the uuid itself.
  config["id"] = XboardHelpers::credential(uuid, node);
  config["aid"] = "0";
  config["net"] = network;
  config["type"] = "none";
  config["host"] = "";
  config["path"] = "";
  config["tls"] = tlsOn(settings) ? "tls" : "";
  setPresent(config, "sni",
             ProtoUtils::valueOr(ProtoUtils::mapOrEmpty(settings, "tls_settings"), "server_name",
                                 nullptr));
  if (const json* utls = memberOf(settings, "utls")) {
    if (std::optional<std::string> fp = XboardHelpers::fingerprint(*utls)) config["fp"] = *fp;
  }
  // Has to come after the placeholders for "type", "host" and "path", since it overwrites them
  // with what the transport defines.
  addXboardTransport(network, ProtoUtils::mapOrEmpty(settings, "network_settings"), node, config);
  return linkOf(config);
}

}  // namespace app
