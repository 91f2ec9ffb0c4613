#include "app/services/singbox/protocols/shadowsocks.h"

#include <glib.h>

#include <algorithm>
#include <array>

#include "app/models/json_read.h"
#include "app/platform/base64.h"
#include "app/platform/crypto_library.h"
#include "app/services/singbox/protocols/link_uri.h"
#include "app/services/singbox/protocols/proto_utils.h"
#include "app/services/singbox/protocols/xboard_helpers.h"

namespace app {
namespace {

using nlohmann::json;

constexpr std::string_view kScheme = "ss://";
constexpr std::int64_t kDefaultPort = 8388;
constexpr std::string_view kDefaultCipher = "aes-256-gcm";
constexpr std::string_view kBlake3Family = "2022-blake3";
constexpr std::string_view kBlake3Aes128 = "2022-blake3-aes-128-gcm";

// "method:password" in URL-safe Base64 without fill (SIP002 user-info).
std::string userInfo(std::string_view cipher, std::string_view password) {
  // Without "+", "/" and "=" the text passes through the escaping in ProtoUtils::linkOf unchanged.
  // A 14-byte input gives 20 characters, the last a fill sign, so 19 remain.
  std::string text = base64Encode(std::string(cipher) + ":" + std::string(password));
  std::replace(text.begin(), text.end(), '+', '-');
  std::replace(text.begin(), text.end(), '/', '_');
  text.erase(text.find_last_not_of('=') + 1);
  return text;
}

std::string md5Hex(std::string_view text) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  const CryptoLibrary& crypto = cryptoLibrary();
  crypto.digest(text.data(), text.size(), digest.data(), &size, crypto.md5(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0x0f];
  }
  return hex;
}

// The first `count` characters of a UTF-8 text (all of it when shorter).
std::string_view firstCharacters(std::string_view text, std::size_t count) {
  const char* end = text.data();
  const char* const limit = text.data() + text.size();
  for (std::size_t i = 0; i < count && end < limit; ++i) {
    // The step is taken from the lead byte alone, so a sequence cut off at the end of the text
    // would jump past it; the clamp keeps end within the view.
    const char* next = g_utf8_next_char(end);
    end = next < limit ? next : limit;
  }
  return text.substr(0, static_cast<std::size_t>(end - text.data()));
}

std::string linkOf(std::string_view cipher, std::string_view password, const json& node,
                   std::string_view plugin) {
  return ProtoUtils::linkOf("ss", userInfo(cipher, password), node, textOf(node, "port"), plugin);
}

// The V2Board layout's simple-obfs settings as a plugin query, written as
// the panel gives them.
std::string v2boardPlugin(const json& node) {
  if (textOf(node, "obfs") == "http") {
    return "?plugin=obfs-local;obfs=http;obfs-host=" + textOf(node, "obfs-host") +
           ";path=" + textOf(node, "obfs-path");
  }
  if (textOf(node, "network") != "http") return "";
  const json settings =
      ProtoUtils::nestedMap(node, {"network_settings", "networkSettings"}).value_or(json::object());
  const std::string host = textOf(settings, "Host");
  if (host.empty()) return "";
  return "?plugin=obfs-local;obfs=tls;obfs-host=" + host +
         ";path=" + textOf(ProtoUtils::valueOr(settings, "path", "/"));
}

}  // namespace

std::optional<NodeRecord> Shadowsocks::parseUri(std::string_view uri) {
  if (uri.size() < kScheme.size()) return std::nullopt;
  const std::string_view afterScheme = uri.substr(kScheme.size());
  const std::string_view body = afterScheme.substr(0, afterScheme.find('#'));
  const std::size_t queryStart = body.find('?');
  const std::string_view head = body.substr(0, queryStart);

  // Either "user@server" or the Base64 of all of it.
  std::string decodedHead;
  std::string_view userAndServer = head;
  if (head.find('@') == std::string_view::npos) {
    std::optional<std::string> decoded = ProtoUtils::decodeBase64Flex(head);
    if (!decoded) return std::nullopt;
    decodedHead = std::move(*decoded);
    userAndServer = decodedHead;
  }
  const std::size_t at = userAndServer.rfind('@');
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view server = userAndServer.substr(at + 1);

  // The user part is "method:password", in Base64 (SIP002) or, for 2022
  // ciphers whose keys hold "+", "/" and "=", percent-encoded; a plain one
  // that does not decode is taken as written.
  std::string user(userAndServer.substr(0, at));
  if (user.find(':') == std::string::npos) {
    user = ProtoUtils::decodeBase64Flex(user).value_or("");
  } else if (head.find('@') != std::string_view::npos) {
    std::optional<std::string> decoded = percentDecoded(user);
    if (decoded) user = std::move(*decoded);
  }
  const std::size_t colon = user.find(':');
  if (colon == std::string::npos) return std::nullopt;

  const std::optional<LinkUri> address =
      LinkUri::parse("ss://dummy@" + std::string(server), kDefaultPort);
  if (!address || address->host.empty()) return std::nullopt;

  const std::optional<LinkQuery> query = LinkQuery::parse(
      queryStart == std::string_view::npos ? std::string_view() : body.substr(queryStart + 1));
  if (!query) return std::nullopt;
  std::optional<std::string_view> plugin;
  std::optional<std::string_view> pluginOpts;
  if (const std::optional<std::string_view> value = query->get("plugin")) {
    const std::size_t semicolon = value->find(';');
    plugin = value->substr(0, semicolon);
    if (semicolon != std::string_view::npos) pluginOpts = value->substr(semicolon + 1);
  }

  std::string name;
  if (const std::size_t hash = uri.rfind('#'); hash != std::string_view::npos) {
    std::optional<std::string> decoded = percentDecoded(uri.substr(hash + 1));
    if (!decoded) return std::nullopt;
    name = std::move(*decoded);
  }

  NodeRecord record(NodeProtocol::shadowsocks, name, address->host, address->port, uri.size(), 4);
  const std::string_view credentials = user;
  record.setText(NodeKey::method, credentials.substr(0, colon));
  record.setText(NodeKey::password, credentials.substr(colon + 1));
  record.setTextOrNull(NodeKey::plugin, plugin);
  record.setTextOrNull(NodeKey::pluginOpts, pluginOpts);
  return record;
}

std::string Shadowsocks::buildUri(const std::string& uuid, const json& node, NodeLayout layout) {
  return layout == NodeLayout::xboard ? _buildUriXboard(uuid, node) : _buildUriV2Board(uuid, node);
}

std::string Shadowsocks::_buildUriV2Board(const std::string& uuid, const json& node) {
  const std::string cipher = textOf(ProtoUtils::valueOr(node, "cipher", kDefaultCipher));
  const std::string password = derivePassword(cipher, uuid, textOf(node, "created_at"));
  return linkOf(cipher, password, node, v2boardPlugin(node));
}

std::string Shadowsocks::_buildUriXboard(const std::string& uuid, const json& node) {
  const json settings = XboardHelpers::settings(node);
  const std::string cipher = textOf(ProtoUtils::valueOr(settings, "cipher", kDefaultCipher));
  const std::string plugin = textOf(settings, "plugin");
  const std::string pluginOpts = textOf(settings, "plugin_opts");
  // Both settings are needed. Only the plugin name is encoded; the options follow as the panel
  // wrote them.
  const std::string pluginQuery =
      plugin.empty() || pluginOpts.empty()
          ? ""
          : "/?plugin=" + ProtoUtils::encodeFormComponent(plugin) + ";" + pluginOpts;
  return linkOf(cipher, XboardHelpers::credential(uuid, node), node, pluginQuery);
}

std::string Shadowsocks::derivePassword(std::string_view cipher, std::string_view uuid,
                                        std::string_view createdAt) {
  if (uuid.empty()) return "";
  if (cipher.find(kBlake3Family) == std::string_view::npos) return std::string(uuid);
  const std::size_t keyLength = cipher == kBlake3Aes128 ? 16 : 32;
  // The key is the hex text itself, not the digest's raw bytes: 16 characters take half of it, 32
  // the whole. It depends on the exact text of created_at.
  const std::string serverKey = md5Hex(createdAt).substr(0, keyLength);
  // The server key comes first, then the user key cut from the uuid. For aes-128 each half is 16
  // bytes of ASCII, or 24 Base64 characters.
  return base64Encode(serverKey) + ":" + base64Encode(firstCharacters(uuid, keyLength));
}

}  // namespace app
