/*
 * Walks a JSON object once and stores, for the keys it knows, a pointer to the value in the
 * matching slot of a NodeFields. Unknown keys are skipped, and slots without a value stay null.
 * The pointers lead into the map that was passed in, so the result may be used only while that map
 * lives and is not changed.
 */
#include "app/services/singbox/node_fields.h"

#include <string_view>
#include <unordered_map>

namespace app {

NodeFields nodeFieldsOf(const nlohmann::json& map) {
  using Member = const nlohmann::json* NodeFields::*;
  // Maps a key's text to the struct member that receives it. A new field needs a row here as well
  // as its member; without the row it stays null and nothing reports it. Spellings such as "aid"
  // and "alterId" fill separate slots, so choosing between them is left to the caller.
  static const std::unordered_map<std::string_view, Member> members = {
      {"address", &NodeFields::address},
      {"alterId", &NodeFields::alterId},
      {"aid", &NodeFields::aid},
      {"allowInsecure", &NodeFields::allowInsecure},
      {"auth", &NodeFields::auth},
      {"cipher", &NodeFields::cipher},
      {"flow", &NodeFields::flow},
      {"fp", &NodeFields::fp},
      {"host", &NodeFields::host},
      {"id", &NodeFields::id},
      {"insecure", &NodeFields::insecure},
      {"method", &NodeFields::method},
      {"net", &NodeFields::net},
      {"network", &NodeFields::network},
      {"obfs", &NodeFields::obfs},
      {"obfs_password", &NodeFields::obfsPassword},
      {"obfs-password", &NodeFields::obfsPasswordDashed},
      {"password", &NodeFields::password},
      {"path", &NodeFields::path},
      {"pbk", &NodeFields::pbk},
      {"plugin", &NodeFields::plugin},
      {"plugin_opts", &NodeFields::pluginOpts},
      {"port", &NodeFields::port},
      {"protocol", &NodeFields::protocol},
      {"rawConfig", &NodeFields::rawConfig},
      {"scy", &NodeFields::scy},
      {"security", &NodeFields::security},
      {"security_type", &NodeFields::securityType},
      {"serviceName", &NodeFields::serviceName},
      {"sid", &NodeFields::sid},
      {"skip-cert-verify", &NodeFields::skipCertVerify},
      {"sni", &NodeFields::sni},
      {"tls", &NodeFields::tls},
      {"type", &NodeFields::type},
      {"uuid", &NodeFields::uuid},
  };
  NodeFields fields;
  // get_ref below throws for a value that is not an object, so this check has to come first.
  if (!map.is_object()) return fields;
  for (const auto& [key, value] : map.get_ref<const nlohmann::json::object_t&>()) {
    // For {"port": 443, "sni": null, "x": 1} only port is set: sni is null and x has no row.
    if (value.is_null()) continue;
    if (const auto member = members.find(key); member != members.end()) {
      fields.*(member->second) = &value;
    }
  }
  return fields;
}

}  // namespace app
