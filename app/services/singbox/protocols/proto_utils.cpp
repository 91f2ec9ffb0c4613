#include "app/services/singbox/protocols/proto_utils.h"

#include <glib.h>

#include <algorithm>

#include "app/models/json_read.h"
#include "app/models/text_trim.h"
#include "app/platform/base64.h"

namespace app {
namespace {

using nlohmann::json;

// Xray's form of an ECH setting that is looked up at connect time: the
// domain whose HTTPS record carries Cloudflare's ECH configuration, then the
// DNS-over-HTTPS endpoint to ask. No parser reads "ech"; it rides along for
// clients that import the link elsewhere.
constexpr std::string_view kCloudflareEch = "cloudflare-ech.com+https://1.1.1.1/dns-query";

std::string percentEncoded(std::string_view text, const char* keptReserved) {
  // GLib allocates the escaped text, so it is copied and then freed here. Letters, digits and
  // "-._~" are kept, plus the characters in keptReserved; nullptr adds none.
  char* escaped =
      g_uri_escape_bytes(reinterpret_cast<const guint8*>(text.data()), text.size(), keptReserved);
  std::string result(escaped);
  g_free(escaped);
  return result;
}

}  // namespace

std::optional<std::string> ProtoUtils::decodeBase64Flex(std::string_view text) {
  const std::string_view body = trimmed(text);
  // The outer remainder turns 4 into 0 for text that is already complete: 6 characters need 2 fill
  // signs, 8 need none.
  const std::size_t missingFill = (4 - body.size() % 4) % 4;
  std::string bytes;
  try {
    // The decoder takes both alphabets, so "-" and "_" need no mapping here;
    // a whole subscription is only copied when its fill is missing.
    bytes = missingFill == 0 ? base64Decode(body)
                             : base64Decode(std::string(body).append(missingFill, '='));
  } catch (const FormatError&) {
    return std::nullopt;
  }
  if (!g_utf8_validate_len(bytes.data(), bytes.size(), nullptr)) return std::nullopt;
  return bytes;
}

std::string ProtoUtils::buildQuery(const nlohmann::ordered_json& map) {
  std::string query;
  if (!map.is_object()) return query;
  for (const auto& [key, value] : map.items()) {
    if (value.is_null()) continue;
    // Strings are taken as they are, other values through their text form. A 0 is therefore kept,
    // while a null or an empty text drops its whole pair.
    const std::string text = value.is_string() ? value.get<std::string>() : textOf(json(value));
    if (text.empty()) continue;
    if (!query.empty()) query += '&';
    query += encodeFormComponent(key);
    query += '=';
    query += encodeFormComponent(text);
  }
  return query;
}

std::string ProtoUtils::formatHost(std::string_view host) {
  // More than one colon marks an IPv6 address, so "::1" becomes "[::1]", while "host:80" and an
  // already bracketed address stay as they are.
  if (!host.empty() && !host.starts_with('[') && std::count(host.begin(), host.end(), ':') > 1) {
    return "[" + std::string(host) + "]";
  }
  return std::string(host);
}

// Members that are not maps are passed over, so a null under the first key does not hide a map
// under the second. The result is a copy and may outlive map.
std::optional<json> ProtoUtils::nestedMap(const json& map,
                                          std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys) {
    if (const json* member = mapMember(map, key)) return *member;
  }
  return std::nullopt;
}

json ProtoUtils::tlsSettings(const json& node) {
  return nestedMap(node, {"tls_settings", "tlsSettings"}).value_or(json::object());
}

void ProtoUtils::applyEch(const json& tlsSettings, nlohmann::ordered_json& query) {
  const std::string ech = textOf(tlsSettings, "ech");
  if (ech == "cloudflare") {
    query["ech"] = kCloudflareEch;
  } else if (ech == "custom") {
    const json* config = memberOf(tlsSettings, "ech_config");
    // A list gives its first entry; other values are passed on as they are, and a missing one
    // becomes null, which buildQuery drops.
    if (config && config->is_array()) {
      query["ech"] = config->empty() ? json("") : config->front();
    } else {
      query["ech"] = config ? *config : json();
    }
  }
}

// Writes only keys that belong to the node's network and leaves query alone for a name not handled
// below. "type" is not among them, so the caller sets it. A key already in query is overwritten in
// place.
void ProtoUtils::configureNetworkSettings(const json& node, nlohmann::ordered_json& query) {
  const std::string network = textOf(node, "network");
  const json settings =
      nestedMap(node, {"network_settings", "networkSettings"}).value_or(json::object());
  if (network == "tcp") {
    const json* header = mapMember(settings, "header");
    if (!header || textOf(*header, "type") != "http") return;
    query["headerType"] = "http";
    if (const json* request = mapMember(*header, "request")) {
      if (const json* headers = mapMember(*request, "headers")) {
        // Host and path are read as lists in this tcp header, and only the first entry of each is
        // used; the ws branch reads plain values instead.
        const json* host = firstElement(*headers, "Host");
        query["host"] = host ? *host : json("");
      }
      const json* path = firstElement(*request, "path");
      query["path"] = path ? *path : json("");
    }
  } else if (network == "ws") {
    query["path"] = valueOr(settings, "path", "");
    if (const json* headers = mapMember(settings, "headers")) {
      query["host"] = valueOr(*headers, "Host", "");
    }
  } else if (network == "grpc") {
    query["serviceName"] = valueOr(settings, "serviceName", "");
  } else if (network == "kcp") {
    if (const json* header = mapMember(settings, "header")) {
      query["headerType"] = valueOr(*header, "type", "none");
    }
    const json seed = valueOr(settings, "seed", nullptr);
    if (!seed.is_null()) query["seed"] = seed;
  } else if (network == "httpupgrade") {
    query["path"] = valueOr(settings, "path", "");
    query["host"] = valueOr(settings, "host", "");
  } else if (network == "xhttp") {
    query["path"] = valueOr(settings, "path", "");
    query["host"] = valueOr(settings, "host", "");
    query["mode"] = valueOr(settings, "mode", "auto");
    const json extra = valueOr(settings, "extra", nullptr);
    if (!extra.is_null()) query["extra"] = ProtoUtils::jsonText(extra);
  }
}

std::string ProtoUtils::buildUriString(std::string_view uuid, const json& node,
                                       const nlohmann::ordered_json& query) {
  return linkOf("vless", uuid, node, textOf(node, "port"), "?" + buildQuery(query));
}

// port and tail are appended unchanged, so whatever needs encoding in them must be encoded by the
// caller.
std::string ProtoUtils::linkOf(std::string_view scheme, std::string_view credential,
                               const json& node, std::string_view port, std::string_view tail) {
  std::string link(scheme);
  link += "://";
  link += encodeUriComponent(credential);
  link += '@';
  link += hostPart(node);
  link += ':';
  link += port;
  link += tail;
  link += '#';
  link += namePart(node);
  return link;
}

std::string ProtoUtils::hostPart(const json& node) {
  return formatHost(textOf(node, "host"));
}

std::string ProtoUtils::namePart(const json& node) {
  return encodeUriComponent(textOf(node, "name"));
}

std::string ProtoUtils::encodeUriComponent(std::string_view text) {
  return percentEncoded(text, "!*'()");
}

std::string ProtoUtils::encodeFormComponent(std::string_view text) {
  const std::string escaped = percentEncoded(text, nullptr);
  std::string form;
  form.reserve(escaped.size());
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    // A literal percent sign is already "%25" by now, so "%20" can only stand for a space. The
    // step of 2 and the loop's own step pass all three characters: "a%20b" becomes "a+b".
    if (escaped.compare(i, 3, "%20") == 0) {
      form += '+';
      i += 2;
    } else {
      form += escaped[i];
    }
  }
  return form;
}

std::string ProtoUtils::jsonText(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<std::int64_t> ProtoUtils::integerOf(const json& value) {
  // Booleans are turned away before the conversion, so a tls value of true is no level.
  return value.is_number() || value.is_string() ? _asInt(value) : std::nullopt;
}

// Only null and missing count as unset: 0, false and empty text win over the fallback.
json ProtoUtils::valueOr(const json& object, std::string_view key, json fallback) {
  const json* member = memberOf(object, key);
  return member && !member->is_null() ? *member : fallback;
}

const json* ProtoUtils::mapMember(const json& object, std::string_view key) {
  const json* member = memberOf(object, key);
  return member && member->is_object() ? member : nullptr;
}

const json& ProtoUtils::mapOrEmpty(const json& object, std::string_view key) {
  // The shared map lives as long as the program, so a reference to it stays valid; otherwise the
  // result points into object, which the caller must keep alive.
  static const json empty = json::object();
  const json* member = mapMember(object, key);
  return member ? *member : empty;
}

const json* ProtoUtils::firstElement(const json& object, std::string_view key) {
  const json* list = memberOf(object, key);
  return list && list->is_array() && !list->empty() ? &list->front() : nullptr;
}

bool ProtoUtils::isTrueOrOne(const json& object, std::string_view key) {
  const json* member = memberOf(object, key);
  if (!member) return false;
  // The texts "1" and "true" and numbers such as 2 read as false.
  return member->is_boolean() ? member->get<bool>() : member->is_number() && *member == 1;
}

}  // namespace app
