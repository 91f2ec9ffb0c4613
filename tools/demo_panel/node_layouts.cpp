/*
 * Turns one demo node into the JSON object a client receives in the node list. nodeObject picks
 * the layout by panel kind; both layouts start from common(), add members according to the
 * protocol, and share transport() for the ws and grpc settings. The same fact can differ in name,
 * place and JSON type between layouts and even between protocols, so a change to one branch does
 * not carry over to the others. Nothing is stored here: the result depends on the arguments alone.
 */
#include "tools/demo_panel/node_layouts.h"

#include "tools/demo_panel/share_links.h"

namespace demo_panel {
namespace {

using nlohmann::json;

// Both layouts build on these members and may overwrite them later. The node is always shown as
// online, and its last check is simply its creation time. The cache key joins protocol and id, so
// a vmess node with id 3 gets "vmess-3".
json common(const DemoNode& node) {
  return {{"id", node.id},
          {"name", node.name},
          {"host", node.host},
          {"port", node.port},
          {"rate", node.rate},
          {"tags", node.tags},
          {"is_online", 1},
          {"cache_key", node.protocol + "-" + std::to_string(node.id)},
          {"last_check_at", node.createdAt}};
}

json transport(const DemoNode& node) {
  if (node.network == "ws") {
    return {{"path", node.path}, {"headers", {{"Host", node.hostHeader}}}};
  }
  // The double braces matter: a list of pairs becomes a JSON object, while a single pair of braces
  // would give an array of two strings. Other networks get an empty object, so the settings member
  // is present and is not null.
  if (node.network == "grpc") return {{"serviceName", node.serviceName}};
  return json::object();
}

// ---- V2Board layout ----

json v2boardNode(const DemoNode& node) {
  json object = common(node);
  object["created_at"] = node.createdAt;
  if (node.protocol == "vmess") {
    // V2Board's vmess servers keep the older camel-case member names.
    object["type"] = "vmess";
    object["network"] = node.network;
    object["networkSettings"] = transport(node);
    object["tls"] = node.tls;
    // For vmess the flag is the text "1" or "0"; the other V2Board branches that carry it write a
    // number.
    object["tlsSettings"] = {{"serverName", node.serverName},
                             {"allowInsecure", node.allowInsecure ? "1" : "0"}};
  } else if (node.protocol == "vless") {
    object["type"] = "vless";
    object["network"] = node.network;
    object["network_settings"] = transport(node);
    object["tls"] = node.tls;
    object["flow"] = node.flow;
    object["encryption"] = "none";
    object["tls_settings"] = {{"server_name", node.serverName},
                              {"allow_insecure", node.allowInsecure ? 1 : 0},
                              {"fingerprint", node.fingerprint},
                              {"public_key", node.realityPublicKey},
                              {"short_id", node.realityShortId}};
  } else if (node.protocol == "trojan") {
    // Trojan keeps the server name and the insecure flag directly on the node, with no tls or
    // tls_settings member.
    object["type"] = "trojan";
    object["network"] = node.network;
    object["network_settings"] = transport(node);
    object["server_name"] = node.serverName;
    object["allow_insecure"] = node.allowInsecure ? 1 : 0;
  } else if (node.protocol == "shadowsocks") {
    object["type"] = "shadowsocks";
    object["cipher"] = node.cipher;
    object["obfs"] = nullptr;
  } else if (node.protocol == "hysteria2") {
    // The port text also names the hopping range, as V2Board writes it.
    object["type"] = "hysteria";
    // A reader has to combine type "hysteria" with version 2 to recognise this protocol, although
    // cache_key still begins with "hysteria2".
    object["version"] = 2;
    if (!node.portHopping.empty()) {
      // This replaces the number from common() with text: port 443 with hopping "20000-30000"
      // becomes "443,20000-30000", while mport holds the range alone. Without hopping, port stays
      // a number and mport is absent.
      object["port"] = std::to_string(node.port) + "," + node.portHopping;
      object["mport"] = node.portHopping;
    }
    object["tls_settings"] = {{"server_name", node.serverName},
                              {"allow_insecure", node.allowInsecure ? 1 : 0}};
    if (!node.obfsPassword.empty()) {
      object["obfs"] = "salamander";
      object["obfs_password"] = node.obfsPassword;
    }
  } else if (node.protocol == "anytls") {
    object["type"] = "anytls";
    object["network"] = node.network;
    object["server_name"] = node.serverName;
    // The flag is sent twice, as "insecure" here and as "allow_insecure" below; both come from the
    // same field and must agree.
    object["insecure"] = node.allowInsecure ? 1 : 0;
    object["tls_settings"] = {{"server_name", node.serverName},
                              {"allow_insecure", node.allowInsecure ? 1 : 0}};
  }
  return object;
}

// ---- XBoard layout ----

json tlsSettings(const DemoNode& node) {
  // allow_insecure keeps the field's own type here instead of being turned into 1 or 0.
  return {{"server_name", node.serverName}, {"allow_insecure", node.allowInsecure}};
}

// The member "tls" changes shape by protocol: vmess, vless and trojan put the TLS mode there,
// while hysteria2 and anytls put the whole settings object there. An unknown protocol yields an
// empty object.
json xboardSettings(const DemoNode& node) {
  if (node.protocol == "vmess") {
    return {{"tls", node.tls},
            {"network", node.network},
            {"network_settings", transport(node)},
            {"tls_settings", tlsSettings(node)}};
  }
  if (node.protocol == "vless") {
    // Both tls_settings and reality_settings are sent whatever node.tls says, with the same server
    // name, so the reader must choose by "tls".
    return {{"tls", node.tls},
            {"flow", node.flow},
            {"network", node.network},
            {"network_settings", transport(node)},
            {"tls_settings", tlsSettings(node)},
            {"reality_settings",
             {{"server_name", node.serverName},
              {"server_port", 443},
              {"public_key", node.realityPublicKey},
              {"short_id", node.realityShortId}}},
            {"utls", {{"enabled", true}, {"fingerprint", node.fingerprint}}},
            {"encryption", {{"enabled", false}}}};
  }
  if (node.protocol == "trojan") {
    return {{"tls", 1},
            {"network", node.network},
            {"network_settings", transport(node)},
            {"tls_settings", tlsSettings(node)}};
  }
  if (node.protocol == "shadowsocks") {
    return {{"cipher", node.cipher}, {"plugin", nullptr}, {"plugin_opts", nullptr}};
  }
  if (node.protocol == "hysteria2") {
    // The obfs object is present even without a password; "open" is then false and tells the
    // reader to ignore the type.
    return {{"version", 2},
            {"tls", tlsSettings(node)},
            {"obfs",
             {{"open", !node.obfsPassword.empty()},
              {"type", "salamander"},
              {"password", node.obfsPassword}}},
            {"bandwidth", {{"up", 100}, {"down", 500}}}};
  }
  if (node.protocol == "anytls") {
    return {{"tls", tlsSettings(node)}, {"padding_scheme", json::array()}};
  }
  return json::object();
}

json xboardNode(const DemoNode& node, const std::string& uuid) {
  json object = common(node);
  object["type"] = node.protocol;
  object["protocol_settings"] = xboardSettings(node);
  // XBoard hands out the per-node key itself where the uuid is not it.
  if (const std::string credential = nodeCredential(node, uuid); credential != uuid) {
    object["password"] = credential;
  }
  // Here the port stays a number and the hopping range travels separately, unlike in the V2Board
  // layout.
  if (!node.portHopping.empty()) object["ports"] = node.portHopping;
  return object;
}

}  // namespace

// The uuid matters only to the XBoard layout, which compares the node's credential with it. Any
// kind other than XBoard takes the V2Board branch.
nlohmann::json nodeObject(const DemoNode& node, const std::string& uuid, PanelKind kind) {
  return kind == PanelKind::XBoard ? xboardNode(node, uuid) : v2boardNode(node);
}

}  // namespace demo_panel
