/*
 * Checks small helpers for links and node settings by giving each one fixed input and comparing
 * the exact result: base64 reading, query building and escaping, host brackets, map lookup, layout
 * choice and password derivation. Base64 and password derivation are table-driven, with a case
 * struct passed through a parameterised fixture, while the others keep their inputs in the test
 * body. One query test also feeds the built text to the link reader, so writer and reader have to
 * agree on escaping. The tests share no state and can run in any order.
 */
#include "app/services/singbox/protocols/proto_utils.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/services/singbox/protocols/link_uri.h"
#include "app/services/singbox/protocols/node_layout.h"
#include "app/services/singbox/protocols/shadowsocks.h"
#include "app/services/singbox/protocols/xboard_helpers.h"
#include "app/services/singbox/singbox_subscription.h"

namespace app {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

struct Base64Case {
  std::string name;
  std::string text;
  // nullopt means the text must be refused. That differs from an empty string, which is the valid
  // result for empty input.
  std::optional<std::string> expected;
};

void PrintTo(const Base64Case& c, std::ostream* os) {
  *os << c.name;
}

class DecodeBase64FlexTest : public ::testing::TestWithParam<Base64Case> {};

TEST_P(DecodeBase64FlexTest, DecodesTheForgivingFormsOnly) {
  EXPECT_EQ(ProtoUtils::decodeBase64Flex(GetParam().text), GetParam().expected);
  // The subscription fetcher's entry point is the same algorithm.
  EXPECT_EQ(SingboxSubscription::_decodeBase64Flex(GetParam().text), GetParam().expected);
}

// Missing fill is made up for: "aGVsbG8" has 7 characters and reads like the padded 8. White space
// is forgiven at the ends, including the wide U+3000, but not inside. Correct base64 whose bytes
// are not UTF-8 is refused too. The backslash in the expected text keeps two question marks and
// ">" from forming a trigraph.
INSTANTIATE_TEST_SUITE_P(
    Texts, DecodeBase64FlexTest,
    ::testing::Values(
        Base64Case{"padded", "aGVsbG8=", "hello"}, Base64Case{"unpadded", "aGVsbG8", "hello"},
        Base64Case{"twoFillMissing", "aGk", "hi"}, Base64Case{"urlSafe", "Pj4_Pz8-", ">>??\?>"},
        Base64Case{"standard", "Pj4/Pz8+", ">>??\?>"},
        Base64Case{"surroundingWhiteSpace", " \r\naGVsbG8=\n\u3000", "hello"},
        Base64Case{"utf8Text", "6aaZ5rivIDAx", "香港 01"}, Base64Case{"empty", "", ""},
        Base64Case{"lineBreakInside", "aGVs\nbG8=", std::nullopt},
        Base64Case{"misplacedFill", "aG=sbG8", std::nullopt},
        Base64Case{"oneCharacterTooMany", "aGVsbG8=a", std::nullopt},
        Base64Case{"notBase64", "vless://uuid@host:443", std::nullopt},
        Base64Case{"notUtf8", "/w", std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(BuildQueryTest, KeepsOrderDropsEmptyAndFormEncodes) {
  // ordered_json is needed because plain json sorts its keys, which would put "empty" before
  // "type" and hide the order being tested.
  ordered_json query = ordered_json::object();
  query["type"] = "ws";
  query["empty"] = "";
  // Null is dropped just like empty text, whereas the 0 and true below are real values and stay.
  query["missing"] = nullptr;
  // In a query a space becomes "+", so a literal plus must be written as %2B or it would be read
  // back as a space.
  query["path"] = "/a b+c?d=1&e";
  query["insecure"] = 0;
  query["flag"] = true;
  query["名"] = "香港";
  query["keep"] = "-._~";
  EXPECT_EQ(ProtoUtils::buildQuery(query),
            "type=ws&path=%2Fa+b%2Bc%3Fd%3D1%26e&insecure=0&flag=true&"
            "%E5%90%8D=%E9%A6%99%E6%B8%AF&keep=-._~");
  EXPECT_EQ(ProtoUtils::buildQuery(ordered_json::object()), "");
}

TEST(BuildQueryTest, RoundTripsThroughTheLinkQueryReader) {
  ordered_json query = ordered_json::object();
  // Holds the characters that would split or change a query if left bare: "&", "=", "%", "#" and
  // "+".
  const std::string awkward = "a+b c&d=e%f#g/香港";
  query["extra"] = awkward;
  const std::optional<LinkQuery> parsed = LinkQuery::parse(ProtoUtils::buildQuery(query));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->get("extra"), awkward);
}

// Unlike buildQuery, this writes a space as %20. Other text is escaped byte by byte in UTF-8, so
// one Chinese character gives three escapes.
TEST(EncodeUriComponentTest, KeepsTheUnreservedMarks) {
  EXPECT_EQ(ProtoUtils::encodeUriComponent("A-z_0.!~*'()"), "A-z_0.!~*'()");
  EXPECT_EQ(ProtoUtils::encodeUriComponent("香港 01#/?+@"),
            "%E9%A6%99%E6%B8%AF%2001%23%2F%3F%2B%40");
}

// A single colon, as in "host:8080", is not taken for IPv6, and an address already in brackets
// does not get a second pair.
TEST(FormatHostTest, BracketsBareIpv6Only) {
  const std::pair<std::string, std::string> cases[] = {
      {"example.com", "example.com"},   {"1.2.3.4", "1.2.3.4"},
      {"2001:db8::1", "[2001:db8::1]"}, {"[2001:db8::1]", "[2001:db8::1]"},
      {"host:8080", "host:8080"},       {"", ""}};
  for (const auto& [host, expected] : cases)
    EXPECT_EQ(ProtoUtils::formatHost(host), expected) << host;
}

// The first key exists but holds text, so the search must go on to the second. A node that is not
// an object gives nullopt instead of throwing.
TEST(NestedMapTest, TakesTheFirstKeyHoldingAMap) {
  const json node = {{"tls_settings", "not a map"}, {"tlsSettings", {{"server_name", "b"}}}};
  EXPECT_EQ(ProtoUtils::nestedMap(node, {"tls_settings", "tlsSettings"}),
            json({{"server_name", "b"}}));
  EXPECT_EQ(ProtoUtils::nestedMap(node, {"missing"}), std::nullopt);
  EXPECT_EQ(ProtoUtils::nestedMap(json::array(), {"tls_settings"}), std::nullopt);
}

// Text is trimmed, and blank text counts as none. A number in the map is refused rather than
// turned into text.
TEST(XboardHelpersTest, FingerprintFromTextOrMap) {
  EXPECT_EQ(XboardHelpers::fingerprint(" chrome "), "chrome");
  EXPECT_EQ(XboardHelpers::fingerprint(json{{"enabled", true}, {"fingerprint", "firefox"}}),
            "firefox");
  EXPECT_EQ(XboardHelpers::fingerprint("  "), std::nullopt);
  EXPECT_EQ(XboardHelpers::fingerprint(json{{"fingerprint", ""}}), std::nullopt);
  EXPECT_EQ(XboardHelpers::fingerprint(json{{"fingerprint", 5}}), std::nullopt);
  EXPECT_EQ(XboardHelpers::fingerprint(nullptr), std::nullopt);
}

// A missing or wrongly typed member gives an empty object, so lookups on the result need no extra
// check.
TEST(XboardHelpersTest, SettingsAreTheProtocolSettingsMap) {
  EXPECT_EQ(XboardHelpers::settings(json{{"protocol_settings", {{"tls", 1}}}}), json({{"tls", 1}}));
  EXPECT_EQ(XboardHelpers::settings(json{{"protocol_settings", "[]"}}), json::object());
  EXPECT_EQ(XboardHelpers::settings(json{{"tls", 1}}), json::object());
}

// Case and trailing spaces count: "xboard" and "XBoard " fall back to the V2Board layout without
// an error.
TEST(NodeLayoutTest, OnlyTheExactXBoardTextSelectsXBoard) {
  EXPECT_EQ(nodeLayoutFor("XBoard"), NodeLayout::xboard);
  for (const char* other : {"V2Board", "XiaoV2Board", "xboard", "XBoard ", ""}) {
    EXPECT_EQ(nodeLayoutFor(other), NodeLayout::v2board) << other;
  }
}

struct PasswordCase {
  std::string name;
  std::string cipher;
  std::string uuid;
  std::string createdAt;
  std::string expected;
};

void PrintTo(const PasswordCase& c, std::ostream* os) {
  *os << c.name;
}

class DerivePasswordTest : public ::testing::TestWithParam<PasswordCase> {};

TEST_P(DerivePasswordTest, MatchesTheServerSideDerivation) {
  const PasswordCase& c = GetParam();
  EXPECT_EQ(Shadowsocks::derivePassword(c.cipher, c.uuid, c.createdAt), c.expected);
}

// Expected values computed independently (Python hashlib and base64).
constexpr char kUuid[] = "8c4f2a6e-3b1d-4e5f-9a7c-2d6b8e0f1a3c";

// A cipher outside the 2022 family returns the uuid unchanged and ignores the creation time. The
// 2022 ciphers give two base64 parts joined by a colon, cut to 16 or 32 by cipher. A short uuid
// still yields a pair, but an empty one yields an empty password.
INSTANTIATE_TEST_SUITE_P(
    Ciphers, DerivePasswordTest,
    ::testing::Values(
        PasswordCase{"classicCipherUsesTheUuid", "aes-128-gcm", kUuid, "1700000000", kUuid},
        PasswordCase{"aes128Uses16", "2022-blake3-aes-128-gcm", kUuid, "1700000000",
                     "MjQ5MjBkZWNmODNmNjk2MA==:OGM0ZjJhNmUtM2IxZC00ZQ=="},
        PasswordCase{"aes256Uses32", "2022-blake3-aes-256-gcm", kUuid, "1700000000",
                     "MjQ5MjBkZWNmODNmNjk2MGI4MGY3MzdhMjhlZWFmYzE=:"
                     "OGM0ZjJhNmUtM2IxZC00ZTVmLTlhN2MtMmQ2YjhlMGY="},
        PasswordCase{"chachaUses32", "2022-blake3-chacha20-poly1305", kUuid, "1700000000",
                     "MjQ5MjBkZWNmODNmNjk2MGI4MGY3MzdhMjhlZWFmYzE=:"
                     "OGM0ZjJhNmUtM2IxZC00ZTVmLTlhN2MtMmQ2YjhlMGY="},
        PasswordCase{"shortUuidAndNoCreationTime", "2022-blake3-aes-256-gcm", "short", "",
                     "ZDQxZDhjZDk4ZjAwYjIwNGU5ODAwOTk4ZWNmODQyN2U=:c2hvcnQ="},
        PasswordCase{"emptyUuid", "2022-blake3-aes-128-gcm", "", "1700000000", ""}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace app
