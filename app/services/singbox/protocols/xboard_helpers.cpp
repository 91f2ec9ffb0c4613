/*
 * Reads the pieces of an XBoard node that the VLESS, Trojan and VMess builders share. Callers
 * fetch the settings map first and pass it to the other readers, which keep no state. addTransport
 * combines the small host and extra readers into query keys for links; the VMess builder calls
 * those readers itself, since its keys go into a JSON object. Several readers return JSON null for
 * a missing value, leaving the caller to skip or pass it on.
 */
#include "app/services/singbox/protocols/xboard_helpers.h"

#include "app/models/json_read.h"
#include "app/models/text_trim.h"
#include "app/services/singbox/protocols/proto_utils.h"

namespace app {

using nlohmann::json;

json XboardHelpers::settings(const json& node) {
  return ProtoUtils::mapOrEmpty(node, "protocol_settings");
}

std::optional<std::string> XboardHelpers::fingerprint(const json& value) {
  if (value.is_string()) {
    const std::string_view text = trimmed(value.get_ref<const std::string&>());
    // Text made up of blanks counts as no fingerprint. A map's "fingerprint" is returned as it
    // stands, without trimming.
    if (!text.empty()) return std::string(text);
  } else if (const json* inner = memberOf(value, "fingerprint");
             inner && inner->is_string() && !inner->get_ref<const std::string&>().empty()) {
    return inner->get<std::string>();
  }
  return std::nullopt;
}

// An empty "password" is treated as none: it would make a link without
// user-info, which no parser accepts.
std::string XboardHelpers::credential(const std::string& uuid, const json& node) {
  const std::string password = textOf(node, "password");
  return password.empty() ? uuid : password;
}

std::int64_t XboardHelpers::tlsLevel(const json& settings, std::int64_t fallback) {
  const json* level = memberOf(settings, "tls");
  // A missing "tls" and one that does not read as an integer both give the caller's fallback, so
  // the caller decides what an unclear level means.
  return level ? ProtoUtils::integerOf(*level).value_or(fallback) : fallback;
}

std::string XboardHelpers::network(const json& settings) {
  return textOf(ProtoUtils::valueOr(settings, "network", "tcp"));
}

void XboardHelpers::addTransport(const json& settings, const json& node,
                                 nlohmann::ordered_json& query) {
  // Networks without a branch below, such as tcp and kcp, leave the query untouched, including a
  // "type" set before the call.
  const std::string kind = network(settings);
  const json& transport = ProtoUtils::mapOrEmpty(settings, "network_settings");
  if (kind == "ws") {
    query["type"] = "ws";
    query["path"] = ProtoUtils::valueOr(transport, "path", nullptr);
    query["host"] = headersHost(transport);
  } else if (kind == "grpc") {
    query["type"] = "grpc";
    query["serviceName"] = ProtoUtils::valueOr(transport, "serviceName", nullptr);
  } else if (kind == "h2") {
    // Links name this transport "http", so the panel's "h2" is not copied as the other names are.
    query["type"] = "http";
    query["path"] = ProtoUtils::valueOr(transport, "path", nullptr);
    query["host"] = joinedHosts(transport);
  } else if (kind == "httpupgrade" || kind == "xhttp") {
    query["type"] = kind;
    query["path"] = ProtoUtils::valueOr(transport, "path", nullptr);
    query["host"] = upgradeHost(transport, node);
    if (kind == "xhttp") {
      query["mode"] = ProtoUtils::valueOr(transport, "mode", "auto");
      query["extra"] = extraText(transport);
    }
  }
}

json XboardHelpers::headersHost(const json& networkSettings) {
  return ProtoUtils::valueOr(ProtoUtils::mapOrEmpty(networkSettings, "headers"), "Host", nullptr);
}

json XboardHelpers::upgradeHost(const json& networkSettings, const json& node) {
  return ProtoUtils::valueOr(networkSettings, "host", ProtoUtils::valueOr(node, "host", ""));
}

json XboardHelpers::joinedHosts(const json& networkSettings) {
  const json host = ProtoUtils::valueOr(networkSettings, "host", nullptr);
  // A single host, or null when there is none, is returned unchanged; only a list is joined.
  if (!host.is_array()) return host;
  std::string joined;
  for (std::size_t i = 0; i < host.size(); ++i) {
    // The comma goes before later entries, so ["a","b"] gives "a,b" and one entry gets none. An
    // empty list gives empty text, not null.
    if (i > 0) joined += ',';
    joined += textOf(host[i]);
  }
  return joined;
}

json XboardHelpers::extraText(const json& networkSettings) {
  const json* extra = memberOf(networkSettings, "extra");
  if (!extra || !extra->is_object() || extra->empty()) return nullptr;
  return ProtoUtils::jsonText(*extra);
}

}  // namespace app
