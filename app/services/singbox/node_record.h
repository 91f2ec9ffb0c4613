#pragma once
// A proxy node as the link parsers make it: the protocol, name, address,
// port and (VMess, VLESS) user id, and the protocol's own settings (its
// "rawConfig") as a short flat list of key and value. Every text of a record
// lives in one buffer, so a node costs a few hundred bytes in two blocks
// rather than a JSON tree of a few kilobytes: subscriptions of ten thousand
// nodes are common. A record is made whole by a parser and only read
// afterwards; the values it hands out are views into it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace app {

enum class NodeProtocol : std::uint8_t {
  none,
  vmess,
  vless,
  trojan,
  shadowsocks,
  hysteria2,
  anytls
};

// "vmess", "vless", "trojan", "shadowsocks", "hysteria2", "anytls"; "" for none.
std::string_view protocolName(NodeProtocol protocol);
// The protocol a name stands for in any case, "ss" and "hy2" included; none
// for every other name.
NodeProtocol protocolFromName(std::string_view name);

// The settings the parsers write and the outbounds read, under their names
// in the record's JSON form.
enum class NodeKey : std::uint8_t {
  address,             // "address"
  aid,                 // "aid"
  allowInsecure,       // "allowInsecure"
  alpn,                // "alpn"
  alterId,             // "alterId"
  auth,                // "auth"
  cipher,              // "cipher"
  flow,                // "flow"
  fp,                  // "fp"
  host,                // "host"
  id,                  // "id"
  insecure,            // "insecure"
  method,              // "method"
  net,                 // "net"
  network,             // "network"
  obfs,                // "obfs"
  obfsPassword,        // "obfs_password"
  obfsPasswordDashed,  // "obfs-password"
  password,            // "password"
  path,                // "path"
  pbk,                 // "pbk"
  plugin,              // "plugin"
  pluginOpts,          // "plugin_opts"
  port,                // "port"
  scy,                 // "scy"
  security,            // "security"
  securityType,        // "security_type"
  serviceName,         // "serviceName"
  sid,                 // "sid"
  skipCertVerify,      // "skip-cert-verify"
  sni,                 // "sni"
  tls,                 // "tls"
  type,                // "type"
  uuid,                // "uuid"
};

std::string_view keyName(NodeKey key);
std::optional<NodeKey> keyFromName(std::string_view name);

// One setting's value, a view into its record.
class NodeValue {
 public:
  // `json` holds any other JSON value (a list, a map, a real number) as its
  // compact text: VMess links carry values of every type as they stand.
  enum class Kind : std::uint8_t { null, text, integer, boolean, json };

  NodeValue(Kind kind, std::string_view text, std::int64_t number)
      : kind_(kind), text_(text), number_(number) {}

  Kind kind() const { return kind_; }
  bool isNull() const { return kind_ == Kind::null; }
  bool isText() const { return kind_ == Kind::text; }
  // A text equal to `text`.
  bool is(std::string_view text) const { return kind_ == Kind::text && text_ == text; }
  bool isTrue() const { return kind_ == Kind::boolean && number_ != 0; }
  // The text of a text value, the JSON text of a `json` one, else "".
  std::string_view text() const { return text_; }
  std::int64_t integer() const { return number_; }
  // As the lenient readers write values: a text as it is, null as "",
  // numbers and flags as written, lists and maps as JSON.
  std::string textForm() const;
  // The value parsed as an integer the lenient way (a text, a real number
  // truncated, a flag); nothing when it does not read as one.
  std::optional<std::int64_t> asInt() const;
  nlohmann::json toJson() const;

 private:
  Kind kind_;
  std::string_view text_;
  std::int64_t number_;
};

class NodeRecord {
 public:
  NodeRecord() = default;
  // `textCapacity` and `settingCount` size the record's buffers once: a
  // parser knows both from its link.
  NodeRecord(NodeProtocol protocol, std::string_view name, std::string_view address,
             std::optional<std::int64_t> port, std::size_t textCapacity = 0,
             std::size_t settingCount = 0);

  NodeProtocol protocol() const { return protocol_; }
  std::string_view name() const { return view(name_); }
  std::string_view address() const { return view(address_); }
  std::optional<std::int64_t> port() const { return port_; }
  // Empty when the record has none (only VMess and VLESS carry one).
  std::string_view uuid() const { return view(uuid_); }
  bool hasUuid() const { return hasUuid_; }

  // The setting under `key` unless it is missing or null: readers treat
  // both alike.
  std::optional<NodeValue> get(NodeKey key) const;

  void setUuid(std::string_view uuid);
  void setText(NodeKey key, std::string_view text);
  void setInteger(NodeKey key, std::int64_t value);
  void setFlag(NodeKey key, bool value);
  void setNull(NodeKey key);
  // A text, or null when there is none.
  void setTextOrNull(NodeKey key, std::optional<std::string_view> text);
  // Any JSON value, kept in the closest kind.
  void setJson(NodeKey key, const nlohmann::json& value);

  // The record's JSON form: "protocol", "name", "address", "port", "uuid"
  // and "rawConfig" with every setting, null ones included.
  nlohmann::json toJson() const;
  // A record from that form, read leniently ("server", "server_port" and
  // "type" stand in for missing "address", "port" and "protocol"); keys no
  // reader knows are left out, an unknown protocol is none.
  static NodeRecord fromJson(const nlohmann::json& json);

 private:
  struct Span {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
  };
  // Sixteen bytes: a text's place in the buffer, or a number or flag.
  struct Setting {
    NodeKey key;
    NodeValue::Kind kind;
    std::uint32_t length = 0;
    std::int64_t data = 0;  // a text's offset, or the number itself
  };

  std::string_view view(Span span) const { return {texts_.data() + span.offset, span.length}; }
  Span store(std::string_view text);
  Setting& settingFor(NodeKey key);
  NodeValue valueOf(const Setting& setting) const;

  std::string texts_;
  std::vector<Setting> settings_;
  Span name_;
  Span address_;
  Span uuid_;
  std::optional<std::int64_t> port_;
  NodeProtocol protocol_ = NodeProtocol::none;
  bool hasUuid_ = false;
};

using NodeList = std::vector<NodeRecord>;
// The node list as the engine, the core service and the views share it: one
// copy, never changed once made.
using SharedNodeList = std::shared_ptr<const NodeList>;

}  // namespace app
