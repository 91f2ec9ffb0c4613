#include "app/platform/base64.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace app {
namespace {

struct Pair {
  std::string bytes;
  std::string text;
};

void PrintTo(const Pair& p, std::ostream* os) {
  *os << '"' << p.text << '"';
}

class Base64PairTest : public ::testing::TestWithParam<Pair> {};

TEST_P(Base64PairTest, EncodesAndDecodesBack) {
  EXPECT_EQ(base64Encode(GetParam().bytes), GetParam().text);
  EXPECT_EQ(base64Decode(GetParam().text), GetParam().bytes);
}

// The RFC 4648 vectors cover every fill length; the binary ones the two
// symbols beyond the letters and digits.
INSTANTIATE_TEST_SUITE_P(Rfc4648AndBinary, Base64PairTest,
                         ::testing::Values(Pair{"", ""}, Pair{"f", "Zg=="}, Pair{"fo", "Zm8="},
                                           Pair{"foo", "Zm9v"}, Pair{"foob", "Zm9vYg=="},
                                           Pair{"fooba", "Zm9vYmE="}, Pair{"foobar", "Zm9vYmFy"},
                                           Pair{"\xfb\xff", "+/8="},
                                           Pair{std::string("\0\0\0", 3), "AAAA"}));

TEST(Base64Decode, AcceptsTheUrlSafeAlphabetAlsoMixedWithTheStandardOne) {
  const std::string bytes = "\xfb\xff\xbf\xfb\xff";
  EXPECT_EQ(base64Decode("-_-_-_8="), bytes);
  EXPECT_EQ(base64Decode("+/-_+/8="), bytes);
}

class Base64RejectTest : public ::testing::TestWithParam<std::string> {};

TEST_P(Base64RejectTest, ThrowsFormatError) {
  EXPECT_THROW(base64Decode(GetParam()), FormatError) << "text: " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(IncompleteOrForeignText, Base64RejectTest,
                         ::testing::Values("Zg",         // fill missing
                                           "Zg=",        // fill short
                                           "Zm8",        // fill missing
                                           "Zg===",      // fill too long
                                           "Z===",       // three "="
                                           "====",       // nothing but fill
                                           "Zm=v",       // "=" inside a quantum
                                           "Zg==Zg==",   // fill before more data
                                           "Zm9\n",      // line break
                                           " Zm9",       // white space
                                           "Zm9 Zm9v",   // white space inside
                                           "Zm9*",       // foreign symbol
                                           "Zm9.",       // foreign symbol
                                           "Zm\xc3\xa4"  // non-ASCII
                                           ));

// Long inputs go through OpenSSL in slices; a slice boundary must not leave
// fill or lose bytes in the middle of the text.
TEST(Base64, LongBinaryRoundTripsAcrossSlices) {
  std::mt19937 random(7);
  std::string bytes(3 * (1 << 20) * 2 + 5, '\0');
  for (char& b : bytes) b = static_cast<char>(random());
  const std::string text = base64Encode(bytes);
  ASSERT_EQ(text.size(), (bytes.size() + 2) / 3 * 4);
  EXPECT_EQ(text.find('='), text.size() - 1);
  EXPECT_EQ(base64Decode(text), bytes);
}

}  // namespace
}  // namespace app
