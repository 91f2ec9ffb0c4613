#include "app/services/singbox/node_record.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <iterator>

#include "app/models/json_read.h"

namespace app {
namespace {

constexpr std::array<std::string_view, 7> kProtocolNames = {
    "", "vmess", "vless", "trojan", "shadowsocks", "hysteria2", "anytls"};

// In the order of NodeKey.
constexpr std::array<std::string_view, 34> kKeyNames = {
    "address",  "aid",           "allowInsecure", "alpn",     "alterId",
    "auth",     "cipher",        "flow",          "fp",       "host",
    "id",       "insecure",      "method",        "net",      "network",
    "obfs",     "obfs_password", "obfs-password", "password", "path",
    "pbk",      "plugin",        "plugin_opts",   "port",     "scy",
    "security", "security_type", "serviceName",   "sid",      "skip-cert-verify",
    "sni",      "tls",           "type",          "uuid"};
static_assert(kKeyNames.size() == static_cast<std::size_t>(NodeKey::uuid) + 1);

}  // namespace

std::string_view protocolName(NodeProtocol protocol) {
  return kProtocolNames[static_cast<std::size_t>(protocol)];
}

NodeProtocol protocolFromName(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = g_ascii_tolower(c);
  if (lower == "ss") return NodeProtocol::shadowsocks;
  if (lower == "hy2") return NodeProtocol::hysteria2;
  for (std::size_t i = 1; i < kProtocolNames.size(); ++i) {
    if (lower == kProtocolNames[i]) return static_cast<NodeProtocol>(i);
  }
  return NodeProtocol::none;
}

std::string_view keyName(NodeKey key) {
  return kKeyNames[static_cast<std::size_t>(key)];
}

std::optional<NodeKey> keyFromName(std::string_view name) {
  const auto found = std::find(kKeyNames.begin(), kKeyNames.end(), name);
  if (found == kKeyNames.end()) return std::nullopt;
  return static_cast<NodeKey>(std::distance(kKeyNames.begin(), found));
}

std::string NodeValue::textForm() const {
  switch (kind_) {
    case Kind::null:
      return {};
    case Kind::text:
    case Kind::json:
      return std::string(text_);
    case Kind::integer:
      return std::to_string(number_);
    case Kind::boolean:
      return number_ != 0 ? "true" : "false";
  }
  return {};
}

std::optional<std::int64_t> NodeValue::asInt() const {
  switch (kind_) {
    case Kind::integer:
    case Kind::boolean:
      return number_;
    case Kind::text:
      return _asInt(nlohmann::json(text_));
    case Kind::json:
      return _asInt(toJson());
    case Kind::null:
      break;
  }
  return std::nullopt;
}

nlohmann::json NodeValue::toJson() const {
  switch (kind_) {
    case Kind::null:
      return nullptr;
    case Kind::text:
      return std::string(text_);
    case Kind::integer:
      return number_;
    case Kind::boolean:
      return number_ != 0;
    case Kind::json:
      return nlohmann::json::parse(text_, nullptr, /*allow_exceptions=*/false);
  }
  return nullptr;
}

NodeRecord::NodeRecord(NodeProtocol protocol, std::string_view name, std::string_view address,
                       std::optional<std::int64_t> port, std::size_t textCapacity,
                       std::size_t settingCount)
    : port_(port), protocol_(protocol) {
  texts_.reserve(std::max(textCapacity, name.size() + address.size()));
  settings_.reserve(settingCount);
  name_ = store(name);
  address_ = store(address);
}

NodeRecord::Span NodeRecord::store(std::string_view text) {
  const Span span{static_cast<std::uint32_t>(texts_.size()),
                  static_cast<std::uint32_t>(text.size())};
  texts_.append(text);
  return span;
}

NodeRecord::Setting& NodeRecord::settingFor(NodeKey key) {
  // A key set twice keeps its last value, as a map would.
  for (Setting& setting : settings_) {
    if (setting.key == key) return setting;
  }
  return settings_.emplace_back(Setting{key, NodeValue::Kind::null});
}

NodeValue NodeRecord::valueOf(const Setting& setting) const {
  const bool textual =
      setting.kind == NodeValue::Kind::text || setting.kind == NodeValue::Kind::json;
  return NodeValue(
      setting.kind,
      textual ? std::string_view(texts_.data() + setting.data, setting.length) : std::string_view(),
      textual ? 0 : setting.data);
}

std::optional<NodeValue> NodeRecord::get(NodeKey key) const {
  for (const Setting& setting : settings_) {
    if (setting.key == key) {
      if (setting.kind == NodeValue::Kind::null) return std::nullopt;
      return valueOf(setting);
    }
  }
  return std::nullopt;
}

void NodeRecord::setUuid(std::string_view uuid) {
  uuid_ = store(uuid);
  hasUuid_ = true;
}

void NodeRecord::setText(NodeKey key, std::string_view text) {
  const Span span = store(text);
  Setting& setting = settingFor(key);
  setting.kind = NodeValue::Kind::text;
  setting.length = span.length;
  setting.data = span.offset;
}

void NodeRecord::setInteger(NodeKey key, std::int64_t value) {
  Setting& setting = settingFor(key);
  setting.kind = NodeValue::Kind::integer;
  setting.data = value;
}

void NodeRecord::setFlag(NodeKey key, bool value) {
  Setting& setting = settingFor(key);
  setting.kind = NodeValue::Kind::boolean;
  setting.data = value ? 1 : 0;
}

void NodeRecord::setNull(NodeKey key) {
  settingFor(key).kind = NodeValue::Kind::null;
}

void NodeRecord::setTextOrNull(NodeKey key, std::optional<std::string_view> text) {
  if (text) {
    setText(key, *text);
  } else {
    setNull(key);
  }
}

void NodeRecord::setJson(NodeKey key, const nlohmann::json& value) {
  if (value.is_null()) {
    setNull(key);
  } else if (value.is_string()) {
    setText(key, value.get_ref<const std::string&>());
  } else if (value.is_boolean()) {
    setFlag(key, value.get<bool>());
  } else if (value.is_number_integer()) {
    setInteger(key, value.get<std::int64_t>());
  } else {
    const Span span = store(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    Setting& setting = settingFor(key);
    setting.kind = NodeValue::Kind::json;
    setting.length = span.length;
    setting.data = span.offset;
  }
}

nlohmann::json NodeRecord::toJson() const {
  nlohmann::json raw = nlohmann::json::object();
  for (const Setting& setting : settings_)
    raw[std::string(keyName(setting.key))] = valueOf(setting).toJson();
  nlohmann::json json = {{"protocol", protocolName(protocol_)},
                         {"name", name()},
                         {"address", address()},
                         {"rawConfig", std::move(raw)}};
  if (port_) json["port"] = *port_;
  if (hasUuid_) json["uuid"] = uuid();
  return json;
}

NodeRecord NodeRecord::fromJson(const nlohmann::json& json) {
  // The core's names stand in for missing ones, as in an outbound.
  const auto firstOf = [&](std::string_view primary, std::string_view secondary) {
    const nlohmann::json* value = memberOf(json, primary);
    if (!value || value->is_null()) value = memberOf(json, secondary);
    return value && !value->is_null() ? value : nullptr;
  };
  std::optional<std::int64_t> port;
  if (const nlohmann::json* value = firstOf("port", "server_port")) {
    port = _asInt(*value).value_or(443);
  }
  const nlohmann::json* protocol = firstOf("protocol", "type");
  const nlohmann::json* address = firstOf("address", "server");
  NodeRecord record(protocol ? protocolFromName(textOf(*protocol)) : NodeProtocol::none,
                    textOf(json, "name"), address ? textOf(*address) : "", port);
  if (const nlohmann::json* uuid = memberOf(json, "uuid"); uuid && !uuid->is_null()) {
    record.setUuid(textOf(*uuid));
  }
  if (const nlohmann::json* alterId = memberOf(json, "alterId")) {
    record.setJson(NodeKey::alterId, *alterId);
  }
  if (const nlohmann::json* raw = memberOf(json, "rawConfig"); raw && raw->is_object()) {
    for (const auto& [name, value] : raw->items()) {
      // The record's own "alterId" is the one readers take.
      if (const std::optional<NodeKey> key = keyFromName(name); key && *key != NodeKey::alterId) {
        record.setJson(*key, value);
      }
    }
  }
  return record;
}

}  // namespace app
