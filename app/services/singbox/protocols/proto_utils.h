#pragma once
// Text helpers the share-link parsers and the link builders of both panel
// layouts share: the lenient Base64 of subscriptions, the query and name
// encodings of links, and the V2Board-layout query pieces.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/services/singbox/node_record.h"

namespace app {

class ProtoUtils {
 public:
  // The "tls" levels of the panel's node objects: 0 none, 1 TLS, 2 REALITY.
  static constexpr std::int64_t kTlsLevel = 1;
  static constexpr std::int64_t kRealityLevel = 2;

  // Base64 as subscriptions and links carry it: standard or URL-safe, fill
  // optional. Nothing for anything else (a line break inside, a misplaced
  // "=") and for bytes that are not UTF-8 text.
  static std::optional<std::string> decodeBase64Flex(std::string_view text);

  // "key=value&…" in the map's order; null values and empty texts are left
  // out. Keys and values are form-encoded.
  static std::string buildQuery(const nlohmann::ordered_json& map);
  // An IPv6 address in square brackets, as a URI authority needs it.
  static std::string formatHost(std::string_view host);
  // The first of `keys` whose value is an object.
  static std::optional<nlohmann::json> nestedMap(const nlohmann::json& map,
                                                 std::initializer_list<std::string_view> keys);

  // V2Board layout: the node's TLS settings ("tls_settings" or
  // "tlsSettings"), an empty object when it has none.
  static nlohmann::json tlsSettings(const nlohmann::json& node);
  // V2Board layout: the "ech" key the TLS settings ask for, if any.
  static void applyEch(const nlohmann::json& tlsSettings, nlohmann::ordered_json& query);
  // V2Board layout: the transport keys of the node's network into `query`.
  static void configureNetworkSettings(const nlohmann::json& node, nlohmann::ordered_json& query);
  // V2Board layout: the VLESS link of `node` with `query`.
  static std::string buildUriString(std::string_view uuid, const nlohmann::json& node,
                                    const nlohmann::ordered_json& query);

  // scheme "://" credential "@" host ":" port, then `tail` (the query part,
  // from its "?" or "/?"), then "#" and the node's name. The credential is
  // URI-component encoded so that any password survives the parsers, which
  // decode it.
  static std::string linkOf(std::string_view scheme, std::string_view credential,
                            const nlohmann::json& node, std::string_view port,
                            std::string_view tail);
  // Pieces every link shares: the node's host ready for the authority and
  // its name ready for the fragment.
  static std::string hostPart(const nlohmann::json& node);
  static std::string namePart(const nlohmann::json& node);
  // encodeURIComponent: letters, digits and -_.!~*'() kept, every other
  // byte percent-encoded.
  static std::string encodeUriComponent(std::string_view text);
  // application/x-www-form-urlencoded: letters, digits and -._~ kept,
  // space as "+", every other byte percent-encoded.
  static std::string encodeFormComponent(std::string_view text);

  // Compact JSON text; text that is not UTF-8 is replaced, never thrown on.
  static std::string jsonText(const nlohmann::json& value);
  // A number truncated toward zero, a text parsed as a decimal integer;
  // nothing for every other value (their text forms never parse).
  static std::optional<std::int64_t> integerOf(const nlohmann::json& value);
  // The member's value unless it is missing or null, else `fallback`.
  static nlohmann::json valueOr(const nlohmann::json& object, std::string_view key,
                                nlohmann::json fallback);
  // The member under `key` when it is a map, else nullptr.
  static const nlohmann::json* mapMember(const nlohmann::json& object, std::string_view key);
  // The member under `key` when it is a map, else an empty map.
  static const nlohmann::json& mapOrEmpty(const nlohmann::json& object, std::string_view key);
  // The first element of the list under `key`; nullptr when there is none.
  static const nlohmann::json* firstElement(const nlohmann::json& object, std::string_view key);
  // The flag panels write as true or 1.
  static bool isTrueOrOne(const nlohmann::json& object, std::string_view key);
};

}  // namespace app
