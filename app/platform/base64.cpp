#include "app/platform/base64.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "app/platform/crypto_library.h"

namespace app {
namespace {

// EVP_EncodeBlock takes int lengths; work in slices that are whole Base64
// quanta so the slices join without fill in between.
constexpr std::size_t kEncodeSlice = 3 * (1 << 20);

std::size_t fillLength(std::string_view text) {
  return text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
}

// Each symbol's six bits in either alphabet; -1 for every other byte.
constexpr std::array<std::int8_t, 256> kSymbolValues = [] {
  std::array<std::int8_t, 256> values{};
  values.fill(-1);
  const char* standard = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (int i = 0; i < 64; ++i) {
    values[static_cast<unsigned char>(standard[i])] = static_cast<std::int8_t>(i);
  }
  values['-'] = 62;
  values['_'] = 63;
  return values;
}();

// The first symbol from `from` on that is none, named in the error.
[[noreturn]] void rejectSymbol(std::string_view text, std::size_t from) {
  std::size_t i = from;
  while (i < text.size() && kSymbolValues[static_cast<unsigned char>(text[i])] >= 0) ++i;
  const bool fill = i < text.size() && text[i] == '=';
  throw FormatError(std::string(fill ? "Misplaced \"=\" fill" : "Invalid Base64 character") +
                    " at offset " + std::to_string(i));
}

}  // namespace

std::string base64Encode(std::string_view bytes) {
  const CryptoLibrary& crypto = cryptoLibrary();
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t pos = 0; pos < bytes.size(); pos += kEncodeSlice) {
    const std::size_t n = std::min(kEncodeSlice, bytes.size() - pos);
    std::string out((n + 2) / 3 * 4 + 1, '\0');  // EVP_EncodeBlock adds a NUL
    const int written = crypto.encodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                           reinterpret_cast<const unsigned char*>(bytes.data() + pos),
                                           static_cast<int>(n));
    text.append(out.data(), static_cast<std::size_t>(written));
  }
  return text;
}

// Decoded here in one pass: OpenSSL's decoder skips white space, knows only
// the standard alphabet and does not report the fill, so it needed a checked
// copy of the whole text first, and a large subscription paid for both.
std::string base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) {
    throw FormatError("Invalid Base64 length " + std::to_string(text.size()) +
                      ", must be a multiple of four");
  }
  const std::size_t fill = fillLength(text);
  const std::size_t symbols = text.size() - fill;
  std::string bytes(text.size() / 4 * 3, '\0');
  char* out = bytes.data();
  const auto value = [&](std::size_t i) {
    return kSymbolValues[static_cast<unsigned char>(text[i])];
  };
  std::size_t i = 0;
  for (; i + 4 <= symbols; i += 4) {
    const int a = value(i), b = value(i + 1), c = value(i + 2), d = value(i + 3);
    if ((a | b | c | d) < 0) rejectSymbol(text, i);
    const std::uint32_t quantum = (a << 18) | (b << 12) | (c << 6) | d;
    *out++ = static_cast<char>(quantum >> 16);
    *out++ = static_cast<char>(quantum >> 8);
    *out++ = static_cast<char>(quantum);
  }
  if (i < symbols) {
    // The last quantum: two symbols and "==" give one byte, three and "=" two.
    const std::size_t rest = symbols - i;
    if (rest < 2) rejectSymbol(text, i);
    const int a = value(i), b = value(i + 1), c = rest == 3 ? value(i + 2) : 0;
    if ((a | b | c) < 0) rejectSymbol(text, i);
    const std::uint32_t quantum = (a << 18) | (b << 12) | (c << 6);
    *out++ = static_cast<char>(quantum >> 16);
    if (rest == 3) *out++ = static_cast<char>(quantum >> 8);
  }
  bytes.resize(static_cast<std::size_t>(out - bytes.data()));
  return bytes;
}

}  // namespace app
