/*
 * Turns a DemoNode and a user's uuid into a share link. shareLink first gets the credential from
 * nodeCredential, then picks the builder for the node's protocol; the builders assemble authority,
 * query and fragment from the small helpers at the top. Builders pass optional fields on even when
 * empty, since query drops them. infoLink skips the credential step and feeds a made-up node
 * straight to the shadowsocks builder. Nothing is kept between calls.
 */
#include "tools/demo_panel/share_links.h"

#include <glib.h>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/platform/base64.h"

namespace demo_panel {
namespace {

// Percent-encodes all but unreserved characters and those listed in keep; null keeps no extra
// ones. FALSE makes GLib encode non-ASCII bytes too, so "香港 01" becomes "%E9%A6%99%E6%B8%AF%2001".
std::string escape(const std::string& text, const char* keep) {
  char* escaped = g_uri_escape_string(text.c_str(), keep, FALSE);
  // GLib allocated the buffer, so it is copied before being released with g_free.
  std::string result = escaped;
  g_free(escaped);
  return result;
}

// The fragment as JavaScript's encodeURIComponent writes it.
std::string fragment(const std::string& name) {
  // These are the characters encodeURIComponent leaves alone but GLib would escape.
  return "#" + escape(name, "!*'()");
}

// More than one colon marks an IPv6 address, which needs brackets to keep its colons apart from
// the port: "2001:db8::1" becomes "[2001:db8::1]". Names, IPv4 addresses and hosts already in
// brackets pass unchanged.
std::string hostPart(const std::string& host) {
  const bool ipv6 = std::count(host.begin(), host.end(), ':') > 1 && !host.starts_with("[");
  return ipv6 ? "[" + host + "]" : host;
}

// Pairs with empty values are left out, as panels do.
std::string query(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string text;
  for (const auto& [key, value] : pairs) {
    if (value.empty()) continue;
    // Tests the text rather than the position, so a skipped first pair leaves no leading '&'.
    if (!text.empty()) text += '&';
    text += escape(key, nullptr) + "=" + escape(value, nullptr);
  }
  return text;
}

std::string base64Url(const std::string& bytes) {
  std::string text = app::base64Encode(bytes);
  std::replace(text.begin(), text.end(), '+', '-');
  std::replace(text.begin(), text.end(), '/', '_');
  // Cuts from the first '='. Without padding, find returns end() and nothing is erased.
  text.erase(std::find(text.begin(), text.end(), '='), text.end());
  return text;
}

// The credential is inserted without escaping. The protocols that come through here use the plain
// uuid, which needs none.
std::string authority(const DemoNode& node, const std::string& credential) {
  return credential + "@" + hostPart(node.host) + ":" + std::to_string(node.port);
}

// The empty result for a node without TLS makes query leave the parameter out.
std::string security(const DemoNode& node) {
  return node.tls == 2 ? "reality" : node.tls == 1 ? "tls" : "";
}

std::string vmessLink(const DemoNode& node, const std::string& uuid) {
  // An ordered_json keeps the keys in the order written, where plain json would sort them. Port
  // and "aid" are strings in this format.
  const nlohmann::ordered_json fields = {{"v", "2"},
                                         {"ps", node.name},
                                         {"add", node.host},
                                         {"port", std::to_string(node.port)},
                                         {"id", uuid},
                                         {"aid", "0"},
                                         {"scy", "auto"},
                                         {"net", node.network},
                                         {"type", "none"},
                                         {"host", node.hostHeader},
                                         {"path", node.path},
                                         {"tls", node.tls ? "tls" : ""},
                                         {"sni", node.serverName},
                                         {"fp", node.fingerprint}};
  // Standard base64 with padding, unlike the shadowsocks link. The name travels inside the JSON,
  // so there is no fragment.
  return "vmess://" + app::base64Encode(fields.dump());
}

// Takes the pairs by value in order to append to them. A "ws" node such as node 9 ends in
// type=ws&path=%2Fdemo-vless&host=de01.example.com; other networks add just the type.
std::string transportQuery(const DemoNode& node,
                           std::vector<std::pair<std::string, std::string>> pairs) {
  pairs.emplace_back("type", node.network);
  if (node.network == "ws") {
    pairs.emplace_back("path", node.path);
    pairs.emplace_back("host", node.hostHeader);
  } else if (node.network == "grpc") {
    pairs.emplace_back("serviceName", node.serviceName);
  }
  return query(pairs);
}

std::string vlessLink(const DemoNode& node, const std::string& uuid) {
  return "vless://" + authority(node, uuid) + "?" +
         transportQuery(node, {{"encryption", "none"},
                               {"security", security(node)},
                               {"sni", node.serverName},
                               {"fp", node.fingerprint},
                               {"pbk", node.realityPublicKey},
                               {"sid", node.realityShortId},
                               {"flow", node.flow}}) +
         fragment(node.name);
}

std::string trojanLink(const DemoNode& node, const std::string& password) {
  return "trojan://" + authority(node, password) + "?" +
         transportQuery(node, {{"security", "tls"},
                               {"sni", node.serverName},
                               {"allowInsecure", node.allowInsecure ? "1" : "0"}}) +
         fragment(node.name);
}

// Cipher and password are encoded as one unit. A 2022 password contains a colon itself, so the
// first colon is the one that ends the cipher name.
std::string shadowsocksLink(const DemoNode& node, const std::string& password) {
  return "ss://" + base64Url(node.cipher + ":" + password) + "@" + hostPart(node.host) + ":" +
         std::to_string(node.port) + fragment(node.name);
}

std::string hysteria2Link(const DemoNode& node, const std::string& password) {
  const bool obfuscated = !node.obfsPassword.empty();
  return "hysteria2://" + authority(node, password) + "?" +
         query({{"sni", node.serverName},
                {"insecure", node.allowInsecure ? "1" : "0"},
                {"obfs", obfuscated ? "salamander" : ""},
                {"obfs-password", node.obfsPassword},
                {"mport", node.portHopping}}) +
         fragment(node.name);
}

std::string anytlsLink(const DemoNode& node, const std::string& password) {
  return "anytls://" + authority(node, password) + "?" +
         query({{"sni", node.serverName}, {"insecure", node.allowInsecure ? "1" : "0"}}) +
         fragment(node.name);
}

}  // namespace

std::string nodeCredential(const DemoNode& node, const std::string& uuid) {
  if (node.protocol != "shadowsocks" || node.cipher.find("2022-blake3") == std::string::npos) {
    return uuid;
  }
  // The key sizes of the ciphers: 16 bytes for AES-128, 32 for the others.
  const std::size_t keyLength = node.cipher == "2022-blake3-aes-128-gcm" ? 16 : 32;
  gchar* digest =
      g_compute_checksum_for_string(G_CHECKSUM_MD5, std::to_string(node.createdAt).c_str(), -1);
  // The hex digits themselves serve as key bytes. An MD5 digest has 32 of them, just enough for
  // the longer key; changing createdAt changes this key and so the password.
  const std::string serverKey = std::string(digest).substr(0, keyLength);
  g_free(digest);
  // The user key is the start of the uuid text, hyphens included: for 16 bytes the demo uuid gives
  // "de000000-0000-40". A uuid shorter than keyLength would yield a key that is too short.
  return app::base64Encode(serverKey) + ":" + app::base64Encode(uuid.substr(0, keyLength));
}

std::string shareLink(const DemoNode& node, const std::string& uuid) {
  const std::string credential = nodeCredential(node, uuid);
  if (node.protocol == "vmess") return vmessLink(node, credential);
  if (node.protocol == "vless") return vlessLink(node, credential);
  if (node.protocol == "trojan") return trojanLink(node, credential);
  if (node.protocol == "shadowsocks") return shadowsocksLink(node, credential);
  if (node.protocol == "hysteria2") return hysteria2Link(node, credential);
  if (node.protocol == "anytls") return anytlsLink(node, credential);
  // Reached when a node is seeded with a protocol that has no builder above.
  throw std::invalid_argument("demo node of unknown protocol: " + node.protocol);
}

std::string infoLink(const std::string& name, const std::string& uuid) {
  DemoNode placeholder;
  placeholder.name = name;
  placeholder.protocol = "shadowsocks";
  placeholder.port = 1;
  // A cipher outside the 2022 family, so the bare uuid can serve as password.
  placeholder.cipher = "aes-256-gcm";
  return shadowsocksLink(placeholder, uuid);
}

}  // namespace demo_panel
