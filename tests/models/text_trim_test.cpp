/*
 * Checks that trimming removes Unicode white space from both ends of a UTF-8 string and leaves the
 * inside alone.
 */
#include "app/models/text_trim.h"

#include <gtest/gtest.h>

#include <string>

namespace app {
namespace {

struct TrimCase {
  std::string name;
  std::string text;
  std::string expected;
};

class TrimTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimTest, RemovesWhiteSpaceAtBothEndsOnly) {
  EXPECT_EQ(trimmed(GetParam().text), GetParam().expected);
}

// U+3000 is the bytes E3 80 80 and U+3001 is E3 80 81, so whole characters have to be compared,
// not single bytes. FF and FE cannot occur in valid UTF-8; they stay, while the plain spaces
// around them go.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrimTest,
    ::testing::Values(TrimCase{"asciiSpaces", " \t\r\n https://a.example \n", "https://a.example"},
                      TrimCase{"innerSpacesStay", "  香港 01  ", "香港 01"},
                      TrimCase{"fullWidthSpace", "\u3000香港\u3000", "香港"},
                      TrimCase{"noBreakAndByteOrderMark", "\uFEFF\u00A0x\u00A0", "x"},
                      TrimCase{"allSpaces", " \u3000\u2003 ", ""}, TrimCase{"empty", "", ""},
                      // U+3001 (、) shares its lead bytes with U+3000 and must stay.
                      TrimCase{"ideographicComma", "\u3001a\u3001", "\u3001a\u3001"},
                      TrimCase{"invalidUtf8Kept", " \xFF\xFE ", "\xFF\xFE"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace app
