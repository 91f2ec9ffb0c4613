#include "app/services/crypto_helper.h"

#include <glib.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/platform/base64.h"
#include "app/platform/crypto_library.h"

namespace app {
namespace {

constexpr std::size_t kHeaderSize = CryptoHelper::kSaltSize + CryptoHelper::kIvSize;
constexpr std::size_t kBlockSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(CryptoLibrary::cipherContextFree)>;

// Wipes the key when it goes out of scope, on every path.
struct ScopedKey {
  CryptoHelper::Key bytes;
  ~ScopedKey() { cryptoLibrary().cleanse(bytes.data(), bytes.size()); }
};

// The reason text of OpenSSL's latest error, e.g. "bad decrypt".
std::string openSslError(const char* fallback) {
  const CryptoLibrary& crypto = cryptoLibrary();
  const unsigned long code = crypto.errorCode();
  crypto.clearErrors();
  const char* reason = code != 0 ? crypto.errorReason(code) : nullptr;
  return reason != nullptr ? reason : fallback;
}

const unsigned char* bytesOf(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

// Runs AES-256-CBC with PKCS#7 over `input`, appending to `output`.
// Returns an error text, empty on success.
std::string runCipher(bool encrypting, const CryptoHelper::Key& key, const unsigned char* iv,
                      std::string_view input, std::string& output) {
  const CryptoLibrary& crypto = cryptoLibrary();
  CipherContext ctx(crypto.cipherContextNew(), crypto.cipherContextFree);
  if (!ctx || crypto.cipherInit(ctx.get(), crypto.aes256Cbc(), nullptr, key.data(), iv,
                                encrypting ? 1 : 0) != 1) {
    return openSslError("cipher set-up failed");
  }
  const std::size_t start = output.size();
  output.resize(start + input.size() + kBlockSize);
  auto* out = reinterpret_cast<unsigned char*>(output.data() + start);
  int updated = 0;
  int finished = 0;
  if (crypto.cipherUpdate(ctx.get(), out, &updated, bytesOf(input),
                          static_cast<int>(input.size())) != 1 ||
      crypto.cipherFinal(ctx.get(), out + updated, &finished) != 1) {
    output.resize(start);
    return openSslError("cipher failed");
  }
  output.resize(start + static_cast<std::size_t>(updated + finished));
  return {};
}

// Offset of the first byte that is not UTF-8. GLib's check stops at NUL,
// which is a valid character, so it resumes after each one.
std::optional<std::size_t> firstInvalidUtf8(std::string_view text) {
  // For the bytes 'a', 'b', NUL, 0xff the first check stops at 2, finds the NUL and resumes at 3;
  // the second stops at 3 on a byte that is not NUL, so 3 is returned.
  std::size_t pos = 0;
  while (pos < text.size()) {
    const gchar* end = nullptr;
    if (g_utf8_validate_len(text.data() + pos, text.size() - pos, &end)) {
      return std::nullopt;
    }
    pos = static_cast<std::size_t>(end - text.data());
    if (text[pos] != '\0') {
      return pos;
    }
    ++pos;
  }
  return std::nullopt;
}

}  // namespace

CryptoHelper::Key CryptoHelper::_deriveKey(std::string_view passphrase,
                                           std::span<const unsigned char> salt) {
  Key key{};
  const std::string pass(passphrase);  // never a null pointer, even when empty
  const CryptoLibrary& crypto = cryptoLibrary();
  if (crypto.pbkdf2Hmac(pass.c_str(), static_cast<int>(pass.size()), salt.data(),
                        static_cast<int>(salt.size()), kIterations, crypto.sha256(),
                        static_cast<int>(key.size()), key.data()) != 1) {
    throw std::runtime_error("PBKDF2 failed: " + openSslError("unknown error"));
  }
  return key;
}

std::string CryptoHelper::randomHex(std::size_t bytes) {
  std::vector<unsigned char> random(bytes);
  if (bytes > 0 && cryptoLibrary().randomBytes(random.data(), static_cast<int>(bytes)) != 1) {
    throw std::runtime_error("no secure random bytes: " + openSslError("unknown error"));
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes * 2);
  for (unsigned char byte : random) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0f];
  }
  return hex;
}

std::string CryptoHelper::encrypt(std::string_view plaintext, std::string_view passphrase) {
  // Salt first, then IV, both from the system's secure random source.
  std::string payload(kHeaderSize, '\0');
  auto* header = reinterpret_cast<unsigned char*>(payload.data());
  const CryptoLibrary& crypto = cryptoLibrary();
  if (crypto.randomBytes(header, kSaltSize) != 1 ||
      crypto.randomBytes(header + kSaltSize, kIvSize) != 1) {
    throw std::runtime_error("no secure random bytes: " + openSslError("unknown error"));
  }
  const ScopedKey key{_deriveKey(passphrase, {header, kSaltSize})};
  const std::string error = runCipher(true, key.bytes, header + kSaltSize, plaintext, payload);
  if (!error.empty()) {
    throw std::runtime_error("encryption failed: " + error);
  }
  return base64Encode(payload);
}

std::string CryptoHelper::decrypt(std::string_view text, std::string_view passphrase) {
  const std::string payload = base64Decode(text);
  if (payload.size() <= kHeaderSize) {
    throw FormatError("密文数据太短");
  }
  const auto* header = bytesOf(payload);
  const ScopedKey key{_deriveKey(passphrase, {header, kSaltSize})};
  std::string plaintext;
  std::string error = runCipher(false, key.bytes, header + kSaltSize,
                                std::string_view(payload).substr(kHeaderSize), plaintext);
  if (error.empty()) {
    if (const auto invalid = firstInvalidUtf8(plaintext)) {
      error = "invalid UTF-8 at byte " + std::to_string(*invalid);
    }
  }
  if (!error.empty()) {
    cryptoLibrary().cleanse(plaintext.data(), plaintext.size());
    throw FormatError("解密失败（密码错误或数据损坏）: " + error);
  }
  return plaintext;
}

// An empty passphrase skips decryption altogether. Otherwise a failure of any step, from Base64 to
// the UTF-8 check, returns the input unchanged, so callers cannot tell a plain body from one
// encrypted with another passphrase.
std::string CryptoHelper::decryptOrPassthrough(std::string_view text, std::string_view passphrase) {
  if (passphrase.empty()) {
    return std::string(text);
  }
  try {
    return decrypt(text, passphrase);
  } catch (const std::exception&) {
    return std::string(text);
  }
}

}  // namespace app
