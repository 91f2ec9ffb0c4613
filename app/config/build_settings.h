#pragma once
// The tables compiled in from the service's settings file. Their definitions
// are written at build time by tools/settings_codegen into the build
// directory; nothing here is edited by hand.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace app::build_settings {

struct ConfigEntry {
  std::string_view key;
  std::string_view stored;  // obfuscated ("~" form) for the keys that require it
};

extern const std::array<std::uint8_t, 16> kObfuscationKey;
extern const std::span<const ConfigEntry> kConfigEntries;
extern const std::string_view kVersion;

}  // namespace app::build_settings
