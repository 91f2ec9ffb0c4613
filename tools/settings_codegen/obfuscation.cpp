/*
 * XORs the text with the repeating key, then applies Base64, because the XOR can produce bytes
 * that are not printable text.
 */
#include "tools/settings_codegen/obfuscation.h"

#include <cstddef>

#include "app/platform/base64.h"

namespace settings_codegen {

std::string obfuscate(std::string_view text, const ObfuscationKey& key) {
  std::string bytes(text);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>(static_cast<std::uint8_t>(bytes[i]) ^ key[i % key.size()]);
  }
  return "~" + app::base64Encode(bytes);
}

}  // namespace settings_codegen
