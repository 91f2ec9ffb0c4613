#include "app/platform/base64.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstddef>

namespace app {
namespace {

// EVP_EncodeBlock/EVP_DecodeBlock take int lengths; work in slices that are
// whole Base64 quanta so the slices join without fill in between.
constexpr std::size_t kEncodeSlice = 3 * (1 << 20);
constexpr std::size_t kDecodeSlice = 4 * (1 << 20);

std::size_t fillLength(std::string_view text) {
  return text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
}

bool isStandardSymbol(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/';
}

// OpenSSL's decoder skips white space, knows only the standard alphabet and
// does not report how many fill bytes it produced, so the checks and the
// alphabet mapping happen here and OpenSSL only turns clean quanta into bytes.
std::string toStandardAlphabet(std::string_view text) {
  if (text.size() % 4 != 0) {
    throw FormatError("Invalid Base64 length " + std::to_string(text.size()) +
                      ", must be a multiple of four");
  }
  const std::size_t fill = fillLength(text);
  std::string standard(text);
  for (std::size_t i = 0; i < standard.size() - fill; ++i) {
    char& c = standard[i];
    if (c == '-') {
      c = '+';
    } else if (c == '_') {
      c = '/';
    } else if (!isStandardSymbol(c)) {
      throw FormatError(
          std::string(c == '=' ? "Misplaced \"=\" fill" : "Invalid Base64 character") +
          " at offset " + std::to_string(i));
    }
  }
  return standard;
}

}  // namespace

std::string base64Encode(std::string_view bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t pos = 0; pos < bytes.size(); pos += kEncodeSlice) {
    const std::size_t n = std::min(kEncodeSlice, bytes.size() - pos);
    std::string out((n + 2) / 3 * 4 + 1, '\0');  // EVP_EncodeBlock adds a NUL
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                        reinterpret_cast<const unsigned char*>(bytes.data() + pos),
                                        static_cast<int>(n));
    text.append(out.data(), static_cast<std::size_t>(written));
  }
  return text;
}

std::string base64Decode(std::string_view text) {
  const std::string standard = toStandardAlphabet(text);
  std::string bytes;
  bytes.reserve(standard.size() / 4 * 3);
  for (std::size_t pos = 0; pos < standard.size(); pos += kDecodeSlice) {
    const std::size_t n = std::min(kDecodeSlice, standard.size() - pos);
    std::string out(n / 4 * 3, '\0');
    const int written = EVP_DecodeBlock(
        reinterpret_cast<unsigned char*>(out.data()),
        reinterpret_cast<const unsigned char*>(standard.data() + pos), static_cast<int>(n));
    if (written < 0) {
      throw FormatError("Invalid Base64 text");
    }
    bytes.append(out.data(), static_cast<std::size_t>(written));
  }
  // EVP_DecodeBlock counts each "=" as a zero byte.
  bytes.resize(bytes.size() - fillLength(text));
  return bytes;
}

}  // namespace app
