#pragma once
// Self-contained encrypted texts shared with the service: Base64 of
// salt (16) ‖ IV (16) ‖ AES-256-CBC ciphertext (PKCS#7), keyed by
// PBKDF2-HMAC-SHA-256 of a passphrase both sides know.
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "app/platform/format_error.h"

namespace app {

class CryptoHelper {
 public:
  static constexpr std::size_t kSaltSize = 16;
  static constexpr std::size_t kIvSize = 16;
  static constexpr std::size_t kKeySize = 32;
  static constexpr int kIterations = 10000;

  using Key = std::array<unsigned char, kKeySize>;

  // Fresh random salt and IV on every call, so equal texts never look equal.
  static std::string encrypt(std::string_view plaintext, std::string_view passphrase);
  // Throws FormatError: the Base64 decoder's, "密文数据太短", or
  // "解密失败（密码错误或数据损坏）: " + what went wrong.
  static std::string decrypt(std::string_view text, std::string_view passphrase);
  // For bodies that may or may not be encrypted: the plaintext when `text`
  // decrypts with the passphrase, otherwise `text` itself.
  static std::string decryptOrPassthrough(std::string_view text, std::string_view passphrase);

  // `bytes` bytes from the secure random source, as lower-case hexadecimal.
  static std::string randomHex(std::size_t bytes);

  // Derived afresh for every text: each carries its own salt.
  static Key _deriveKey(std::string_view passphrase, std::span<const unsigned char> salt);
};

}  // namespace app
