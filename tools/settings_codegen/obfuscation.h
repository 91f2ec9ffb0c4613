#pragma once
// The inverse of app::_deobfuscate: "~" + Base64(bytes XOR key[i mod 16]).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace settings_codegen {

using ObfuscationKey = std::array<std::uint8_t, 16>;

std::string obfuscate(std::string_view text, const ObfuscationKey& key);

}  // namespace settings_codegen
