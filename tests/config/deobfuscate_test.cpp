#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/config/build_settings.h"
#include "app/config/config.h"
#include "app/platform/base64.h"
#include "tools/settings_codegen/obfuscation.h"

namespace {

struct DeobfuscateCase {
  std::string name;
  std::string stored;
  std::string expected;
};

// GoogleTest calls this to describe a parameter; without it a failure would show the struct as raw
// bytes.
void PrintTo(const DeobfuscateCase& c, std::ostream* os) {
  *os << c.name;
}

// XOR with the compiled-in key without any check of the result, to build
// stored values whose plain bytes are not UTF-8.
std::string obfuscateRawBytes(std::string bytes) {
  const auto& key = app::build_settings::kObfuscationKey;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The remainder starts the key over: with sixteen key bytes, byte 16 of the text meets key[0]
    // again.
    bytes[i] = static_cast<char>(static_cast<unsigned char>(bytes[i]) ^ key[i % key.size()]);
  }
  return "~" + app::base64Encode(bytes);
}

std::vector<DeobfuscateCase> cases() {
  const auto& key = app::build_settings::kObfuscationKey;
  const std::string nonAscii = "https://面板.example/路径?q=ünï";
  // 37 bytes, so the key is used twice in full and then for five more bytes.
  const std::string longerThanKey = "0123456789abcdef-wraps-around-the-key";
  // e9 opens a three-byte character, of which only two bytes are there. The 80 below is a
  // continuation byte with nothing before it.
  const std::string truncatedUtf8 = obfuscateRawBytes("ab\xe9\x9d");
  const std::string loneContinuation = obfuscateRawBytes("\x80");
  return {
      {"PlainTextIsUnchanged", "https://example.com", "https://example.com"},
      {"TildeInsideIsNotAPrefix", "a~b", "a~b"},
      {"BadBase64CharacterKeepsStored", "~not base64!", "~not base64!"},
      {"BadBase64LengthKeepsStored", "~abc", "~abc"},
      {"MisplacedFillKeepsStored", "~ab=c", "~ab=c"},
      {"TruncatedUtf8KeepsStored", truncatedUtf8, truncatedUtf8},
      {"LoneContinuationByteKeepsStored", loneContinuation, loneContinuation},
      {"EmptyObfuscatedValue", settings_codegen::obfuscate("", key), ""},
      {"NonAsciiRoundTrip", settings_codegen::obfuscate(nonAscii, key), nonAscii},
      {"KeyRepeatsPastSixteenBytes", settings_codegen::obfuscate(longerThanKey, key),
       longerThanKey},
      {"ValueStartingWithTildeRoundTrips", settings_codegen::obfuscate("~x", key), "~x"},
  };
}

class DeobfuscateTest : public testing::TestWithParam<DeobfuscateCase> {};

TEST_P(DeobfuscateTest, GivesPlainTextOrStoredValue) {
  EXPECT_EQ(app::_deobfuscate(GetParam().stored), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, DeobfuscateTest, testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
