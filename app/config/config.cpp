#include "app/config/config.h"

#include <glib.h>

#include <cstddef>
#include <map>

#include "app/config/build_settings.h"
#include "app/config/config_keys.h"
#include "app/platform/base64.h"

namespace app {
namespace {

using ConfigMap = std::map<std::string, std::string, std::less<>>;

ConfigMap createConfig() {
  ConfigMap map;
  for (const build_settings::ConfigEntry& entry : build_settings::kConfigEntries) {
    // A key that is not in kConfigKeys counts as plain: its value is copied as it is, even if it
    // starts with "~".
    const bool mayBeObfuscated = storedAs(entry.key).value_or(StoredAs::Plain) != StoredAs::Plain;
    map.emplace(entry.key,
                mayBeObfuscated ? _deobfuscate(entry.stored) : std::string(entry.stored));
  }
  return map;
}

const ConfigMap& configMap() {
  static const ConfigMap map = createConfig();
  return map;
}

}  // namespace

std::optional<std::string> config(std::string_view key) {
  const ConfigMap& map = configMap();
  if (auto it = map.find(key); it != map.end()) return it->second;
  return std::nullopt;
}

std::string _deobfuscate(std::string_view stored) {
  if (!stored.starts_with('~')) return std::string(stored);
  std::string bytes;
  try {
    bytes = base64Decode(stored.substr(1));
  } catch (const FormatError&) {
    return std::string(stored);
  }
  const auto& key = build_settings::kObfuscationKey;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The 16-byte key repeats, so byte 16 is combined with key[0] again.
    bytes[i] = static_cast<char>(static_cast<std::uint8_t>(bytes[i]) ^ key[i % key.size()]);
  }
  // Refuses NUL bytes too, which no build setting holds.
  if (!g_utf8_validate_len(bytes.data(), bytes.size(), nullptr)) return std::string(stored);
  return bytes;
}

std::string appVersion() {
  return std::string(build_settings::kVersion);
}

}  // namespace app
