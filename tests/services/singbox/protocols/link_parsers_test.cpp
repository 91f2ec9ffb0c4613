// The six share-link parsers through the subscription's dispatcher, on links
// shaped like those that circulate.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/platform/base64.h"
#include "app/services/singbox/singbox_subscription.h"

namespace app {
namespace {

using nlohmann::json;

// Feeds share links as text to SingboxSubscription::_parseNodeUri and checks the node record that
// comes back, or that none does. Small helpers build the base64 forms, so the tables can show
// readable bodies. Each accepted link is run twice, once whole against its expected record and
// once cut at each shorter length to show that broken input does not throw. A second table lists
// links that must give nothing, and a last test pins which flag spellings count as true. Rows are
// independent, and the parser is reached solely through the one entry point.
constexpr char kUuid[] = "8c4f2a6e-3b1d-4e5f-9a7c-2d6b8e0f1a3c";

// A vmess link is a JSON object in base64 after the scheme, so rows pass the object itself and can
// mix text, number and null values.
std::string vmessLink(const json& body) {
  // Standard alphabet with padding; the URL-safe form of the same link has its own row.
  return "vmess://" + base64Encode(body.dump());
}

// Makes the other base64 spelling found in links. The argument is taken by value and reused as the
// work buffer.
std::string urlSafeUnpadded(std::string text) {
  text = base64Encode(text);
  // The two alphabets differ in just these two characters, so the rest pass unchanged.
  for (char& c : text) c = c == '+' ? '-' : c == '/' ? '_' : c;
  // Cuts the padding: "aes-128-gcm:pw" is 14 bytes and encodes to 20 characters with one "=", so
  // 19 remain. For empty text the search returns npos, adding 1 wraps to 0, and erasing from 0 is
  // harmless.
  text.erase(text.find_last_not_of('=') + 1);
  return text;
}

// Pretty text, so a failure shows which field differs.
std::string shown(const std::optional<NodeRecord>& record) {
  return record ? record->toJson().dump(2) : "nothing";
}

// One accepted link with the whole record it must produce, including keys whose value is null.
struct LinkCase {
  std::string name;
  // Kept as the exact bytes handed to the parser. Percent escapes stay encoded here and appear
  // decoded in the expected record.
  std::string link;
  // Parsed with the key-sorting json type, so a row may list its fields in a convenient order. A
  // missing key and a null one still differ.
  std::string expected;  // the record as JSON
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the struct's namespace.
// Without it a failure would describe the parameter as raw bytes.
void PrintTo(const LinkCase& c, std::ostream* os) {
  *os << c.name;
}

// Shared by both tests below, so a link added to one of the protocol tables gets the truncation
// check as well.
class LinkParserTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkParserTest, MakesTheRecord) {
  // Comparing complete records means that a field the parser adds or drops fails the row, not just
  // a wrong value.
  EXPECT_EQ(shown(SingboxSubscription::_parseNodeUri(GetParam().link)),
            json::parse(GetParam().expected).dump(2));
}

// Every proper prefix of a link is a malformed link; none may throw or crash.
TEST_P(LinkParserTest, TruncatedLinksNeverThrow) {
  // A reference to the stored parameter, so the views made in the loop point at text that outlives
  // them.
  const std::string& link = GetParam().link;
  // Starts with the empty text and stops one byte short of the full link. The cut goes by bytes,
  // so it also falls inside percent escapes, UTF-8 characters, port numbers and base64 groups.
  for (std::size_t size = 0; size < link.size(); ++size) {
    // The result is ignored because a shortened link may still be readable: cutting off the name
    // or the query can leave a complete endpoint. The view has no terminator at its end, so the
    // parser must respect its length and not rely on a null byte.
    EXPECT_NO_THROW(SingboxSubscription::_parseNodeUri(std::string_view(link).substr(0, size)));
  }
}

// The password is chosen for its encoding: this text ends in "NTo+Pj4/Pz8=" in base64, so it
// contains "+", "/" and padding. The URL-safe form ends in "NTo-Pj4_Pz8", and a decoder that knows
// one alphabet alone would fail one of the rows.
const std::string kChachaSs = "chacha20-ietf-poly1305:>>>???";

// The common answer for four spellings of the same shadowsocks server, which proves that the
// encoding leaves no trace in the record.
constexpr char kChachaRecord[] = R"({"protocol": "shadowsocks", "name": "SS 1",
  "address": "1.2.3.4", "port": 8388,
  "rawConfig": {"method": "chacha20-ietf-poly1305", "password": ">>>???",
                "plugin": null, "plugin_opts": null}})";

// A missing parameter gives null but "flow=" gives an empty string. In the query "+" means a
// space, so "a+b" becomes "a b", while the name after "#" keeps it: "Node+1". When sni is repeated
// the last one wins, and empty or nameless pieces are skipped. The brackets around an IPv6 host
// are removed, alpn is split at commas, and a missing port or type becomes 443 or tcp.
INSTANTIATE_TEST_SUITE_P(
    Vless, LinkParserTest,
    ::testing::Values(
        LinkCase{"ipv6RealityWithAlpn",
                 std::string("vless://") + kUuid +
                     "@[2001:db8::1]:8443?type=ws&security=reality&sni=a.example&host=cdn.example"
                     "&path=%2Fws%3Fed%3D2048&fp=chrome&pbk=Zm9v&sid=6ba8&flow="
                     "&alpn=h2,http/1.1#%E9%A6%99%E6%B8%AF%2001",
                 R"({"protocol": "vless", "name": "香港 01", "address": "2001:db8::1",
                     "port": 8443, "uuid": "8c4f2a6e-3b1d-4e5f-9a7c-2d6b8e0f1a3c",
                     "rawConfig": {"type": "ws", "security": "reality", "sni": "a.example",
                       "host": "cdn.example", "path": "/ws?ed=2048", "fp": "chrome",
                       "pbk": "Zm9v", "sid": "6ba8", "flow": "", "serviceName": null,
                       "alpn": ["h2", "http/1.1"]}})"},
        LinkCase{"bareLinkGetsDefaults", std::string("vless://") + kUuid + "@example.com",
                 R"({"protocol": "vless", "name": "", "address": "example.com", "port": 443,
                     "uuid": "8c4f2a6e-3b1d-4e5f-9a7c-2d6b8e0f1a3c",
                     "rawConfig": {"type": "tcp", "security": null, "sni": null, "host": null,
                       "path": null, "fp": null, "pbk": null, "sid": null, "flow": null,
                       "serviceName": null, "alpn": null}})"},
        LinkCase{"plusIsSpaceAndLastRepeatWins",
                 "vless://id@h.example:1?sni=first&type=grpc&serviceName=a+b&sni=last&alpn=h2"
                 "&bare&&=x#Node+1",
                 R"({"protocol": "vless", "name": "Node+1", "address": "h.example", "port": 1,
                     "uuid": "id",
                     "rawConfig": {"type": "grpc", "security": null, "sni": "last", "host": null,
                       "path": null, "fp": null, "pbk": null, "sid": null, "flow": null,
                       "serviceName": "a b", "alpn": ["h2"]}})"},
        LinkCase{"rawUtf8AndSpaceInName", "vless://id@h.example:2#香港 IPLC 01",
                 R"({"protocol": "vless", "name": "香港 IPLC 01", "address": "h.example",
                     "port": 2, "uuid": "id",
                     "rawConfig": {"type": "tcp", "security": null, "sni": null, "host": null,
                       "path": null, "fp": null, "pbk": null, "sid": null, "flow": null,
                       "serviceName": null, "alpn": null}})"}),
    [](const auto& info) { return info.param.name; });

// The password is split from the host before it is decoded: "p%40ss%3Aw0rd" yields "p@ss:w0rd",
// although a bare "@" there would be refused. The security parameter does not reach the record,
// and allowInsecure is stored as a boolean even when the link omits it.
INSTANTIATE_TEST_SUITE_P(
    Trojan, LinkParserTest,
    ::testing::Values(
        LinkCase{"grpcWithEncodedPassword",
                 "trojan://p%40ss%3Aw0rd@trojan.example.net:443?security=tls&type=grpc"
                 "&serviceName=tj&sni=sni.example&allowInsecure=1#%F0%9F%87%AF%F0%9F%87%B5%20JP",
                 R"({"protocol": "trojan", "name": "🇯🇵 JP", "address": "trojan.example.net",
                     "port": 443,
                     "rawConfig": {"password": "p@ss:w0rd", "sni": "sni.example", "type": "grpc",
                       "host": null, "path": null, "serviceName": "tj",
                       "allowInsecure": true}})"},
        LinkCase{"wsWithoutPort", "trojan://pw@[::1]?type=ws&path=/t&host=h.example",
                 R"({"protocol": "trojan", "name": "", "address": "::1", "port": 443,
                     "rawConfig": {"password": "pw", "sni": null, "type": "ws",
                       "host": "h.example", "path": "/t", "serviceName": null,
                       "allowInsecure": false}})"}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Shadowsocks, LinkParserTest,
    ::testing::Values(
        LinkCase{"userInfoUrlSafeUnpadded",
                 "ss://" + urlSafeUnpadded(kChachaSs) + "@1.2.3.4:8388#SS%201", kChachaRecord},
        LinkCase{"userInfoStandardPadded",
                 "ss://" + base64Encode(kChachaSs) + "@1.2.3.4:8388#SS%201", kChachaRecord},
        LinkCase{"wholeBodyBase64", "ss://" + base64Encode(kChachaSs + "@1.2.3.4:8388") + "#SS%201",
                 kChachaRecord},
        LinkCase{"wholeBodyUrlSafeUnpadded",
                 "ss://" + urlSafeUnpadded(kChachaSs + "@1.2.3.4:8388") + "#SS%201", kChachaRecord},
        LinkCase{"passwordWithColonStaysWhole",
                 "ss://" + urlSafeUnpadded("aes-256-gcm:pa:ss") + "@[2001:db8::2]:443#x#y",
                 R"({"protocol": "shadowsocks", "name": "y", "address": "2001:db8::2",
                     "port": 443, "rawConfig": {"method": "aes-256-gcm", "password": "pa:ss",
                       "plugin": null, "plugin_opts": null}})"},
        LinkCase{"pluginWithOptions",
                 "ss://" + urlSafeUnpadded("aes-128-gcm:pw") +
                     "@ss.example:8443/?plugin=obfs-local%3Bobfs%3Dhttp%3Bobfs-host%3Dcdn.example"
                     "%3Bpath%3D%2F#Obfs",
                 R"({"protocol": "shadowsocks", "name": "Obfs", "address": "ss.example",
                     "port": 8443, "rawConfig": {"method": "aes-128-gcm", "password": "pw",
                       "plugin": "obfs-local", "plugin_opts": "obfs=http;obfs-host=cdn.example;path=/"}})"},
        LinkCase{"pluginWithoutOptionsOrPort",
                 "ss://" + urlSafeUnpadded("aes-128-gcm:pw") + "@ss.example?plugin=obfs-local",
                 R"({"protocol": "shadowsocks", "name": "", "address": "ss.example",
                     "port": 8388, "rawConfig": {"method": "aes-128-gcm", "password": "pw",
                       "plugin": "obfs-local", "plugin_opts": null}})"},
        // SIP002 writes 2022 keys in plain, percent-encoded ("+", "/", "=").
        LinkCase{"plain2022UserInfoPercentDecoded",
                 "ss://2022-blake3-aes-128-gcm:YctPZ6U7xPPcU%2Bgp3u%2BOg%3D%3D@ss.example:443#K",
                 R"({"protocol": "shadowsocks", "name": "K", "address": "ss.example",
                     "port": 443, "rawConfig": {"method": "2022-blake3-aes-128-gcm",
                       "password": "YctPZ6U7xPPcU+gp3u+Og==", "plugin": null,
                       "plugin_opts": null}})"}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Hysteria2, LinkParserTest,
    ::testing::Values(
        LinkCase{"hy2SchemeWithObfs",
                 "hy2://pw@hy.example:8443/?sni=s.example&obfs=salamander"
                 "&obfs-password=o%2Bp&insecure=1#HY",
                 R"({"protocol": "hysteria2", "name": "HY", "address": "hy.example",
                     "port": 8443, "rawConfig": {"password": "pw", "sni": "s.example",
                       "insecure": true, "obfs": "salamander", "obfs_password": "o+p"}})"},
        LinkCase{"withoutObfsHasNoObfsKey", "hysteria2://pw@hy.example",
                 R"({"protocol": "hysteria2", "name": "", "address": "hy.example", "port": 443,
                     "rawConfig": {"password": "pw", "sni": null, "insecure": false,
                       "obfs_password": null}})"}),
    [](const auto& info) { return info.param.name; });

// The flag here is spelled "true" where other tables use 1. Parameters the link leaves out, host
// and path, are still present as null.
INSTANTIATE_TEST_SUITE_P(
    AnyTls, LinkParserTest,
    ::testing::Values(LinkCase{
        "realityOverGrpc",
        "anytls://pw@any.example:8443/?sni=s.example&fp=chrome&security=reality&pbk=k&sid=ab"
        "&type=grpc&serviceName=svc&insecure=true#A",
        R"({"protocol": "anytls", "name": "A", "address": "any.example", "port": 8443,
            "rawConfig": {"password": "pw", "sni": "s.example", "fp": "chrome",
              "security": "reality", "pbk": "k", "sid": "ab", "type": "grpc", "host": null,
              "path": null, "serviceName": "svc", "insecure": true}})"}),
    [](const auto& info) { return info.param.name; });

// The JSON body is read leniently. Port "8080" as text works, "abc" falls back to 443, and a null
// port gives way to server_port. An aid of "2" becomes 2, but 1.5 becomes 0. Host replaces a
// missing add and is still kept in rawConfig. Even an object without an address gives a record
// with empty text, whereas the URL-style links are refused when their host is empty.
INSTANTIATE_TEST_SUITE_P(
    Vmess, LinkParserTest,
    ::testing::Values(
        LinkCase{"portAsTextAndDefaults",
                 vmessLink({{"v", "2"},
                            {"ps", "日本 02"},
                            {"add", "vm.example"},
                            {"port", "8080"},
                            {"id", kUuid},
                            {"tls", "tls"},
                            {"sni", "s"}}),
                 R"({"protocol": "vmess", "name": "日本 02", "address": "vm.example",
                     "port": 8080, "uuid": "8c4f2a6e-3b1d-4e5f-9a7c-2d6b8e0f1a3c",
                     "rawConfig": {"aid": 0, "scy": "auto", "net": "tcp", "type": null,
                       "host": null, "path": null, "tls": "tls", "sni": "s", "alpn": null,
                       "fp": null}})"},
        LinkCase{"unreadablePortIs443AndHostStandsInForAdd",
                 vmessLink({{"ps", "x"},
                            {"host", "h.example"},
                            {"port", "abc"},
                            {"id", "u"},
                            {"aid", "2"},
                            {"net", "ws"},
                            {"path", "/v"},
                            {"scy", "none"}}),
                 R"({"protocol": "vmess", "name": "x", "address": "h.example", "port": 443,
                     "uuid": "u", "rawConfig": {"aid": 2, "scy": "none", "net": "ws",
                       "type": null, "host": "h.example", "path": "/v", "tls": null,
                       "sni": null, "alpn": null, "fp": null}})"},
        LinkCase{"serverPortWhenPortIsNull",
                 vmessLink({{"add", "a"},
                            {"port", nullptr},
                            {"server_port", 2053},
                            {"id", "u"},
                            {"aid", 1.5}}),
                 R"({"protocol": "vmess", "name": "", "address": "a", "port": 2053, "uuid": "u",
                     "rawConfig": {"aid": 0, "scy": "auto", "net": "tcp", "type": null,
                       "host": null, "path": null, "tls": null, "sni": null, "alpn": null,
                       "fp": null}})"},
        LinkCase{"urlSafeUnpaddedBody",
                 "vmess://" + urlSafeUnpadded(R"({"add":"b","port":443,"id":"u","ps":"~~~>>>"})"),
                 R"({"protocol": "vmess", "name": "~~~>>>", "address": "b", "port": 443,
                     "uuid": "u", "rawConfig": {"aid": 0, "scy": "auto", "net": "tcp",
                       "type": null, "host": null, "path": null, "tls": null, "sni": null,
                       "alpn": null, "fp": null}})"},
        LinkCase{"emptyAddressStillParses", vmessLink({{"port", 1}}),
                 R"({"protocol": "vmess", "name": "", "address": "", "port": 1, "uuid": "",
                     "rawConfig": {"aid": 0, "scy": "auto", "net": "tcp", "type": null,
                       "host": null, "path": null, "tls": null, "sni": null, "alpn": null,
                       "fp": null}})"}),
    [](const auto& info) { return info.param.name; });

// There is no expected record, since each of these links has the same outcome.
struct RejectCase {
  std::string name;
  // Each link is meant to break one rule; a second mistake in the same text would hide whether the
  // first is still caught.
  std::string link;
};

// Prints the short name in place of the link, which may hold line breaks or long base64.
void PrintTo(const RejectCase& c, std::ostream* os) {
  *os << c.name;
}

// A fixture of its own, so these links are not put through the record comparison above.
class RejectedLinkTest : public ::testing::TestWithParam<RejectCase> {};

// Rejection means an empty optional, not an exception: a throw would fail the row too.
TEST_P(RejectedLinkTest, YieldsNothing) {
  EXPECT_EQ(shown(SingboxSubscription::_parseNodeUri(GetParam().link)), "nothing");
}

// Schemes are case-sensitive and a leading space is not trimmed. URL-style links refuse a port
// such as 70000 or "abc", unlike vmess, which falls back to 443. Escapes have to decode to valid
// UTF-8: "%E9%A6" is two bytes of a three-byte character, and keeping it would make the JSON dump
// throw later. The line-break row inserts a newline in the middle of 40 base64 characters, which
// shows that white space is not skipped.
INSTANTIATE_TEST_SUITE_P(
    Links, RejectedLinkTest,
    ::testing::Values(
        RejectCase{"upperCaseScheme", "VLESS://id@h.example:443"},
        RejectCase{"mixedCaseVmess", "Vmess://" + base64Encode(R"({"add":"a","id":"u"})")},
        RejectCase{"otherScheme", "socks5://user:pw@h.example:1080"},
        RejectCase{"notTrimmedHere", " trojan://pw@h.example:443"}, RejectCase{"empty", ""},
        RejectCase{"emptyUserInfo", "trojan://@h.example:443"},
        RejectCase{"emptyHost", "vless://id@:443"},
        RejectCase{"portOutOfRange", "vless://id@h.example:70000"},
        RejectCase{"portNotNumeric", "hy2://pw@h.example:abc"},
        RejectCase{"secondAtInAuthority", "trojan://p@ss@h.example:443"},
        RejectCase{"whiteSpaceInHost", "anytls://pw@h example:443"},
        RejectCase{"badEscapeInQuery", "vless://id@h.example:443?sni=%zz"},
        RejectCase{"badEscapeInName", "vless://id@h.example:443#100%"},
        RejectCase{"nameNotUtf8", "vless://id@h.example:443#%E9%A6"},
        RejectCase{"queryValueNotUtf8", "trojan://pw@h.example:443?sni=%FF"},
        RejectCase{"unclosedIpv6", "vless://id@[2001:db8::1:443"},
        RejectCase{"vmessNotBase64", "vmess://!!!"},
        RejectCase{"vmessLineBreakInBase64",
                   "vmess://" + base64Encode(R"({"add":"a","id":"u","port":1})").insert(20, "\n")},
        RejectCase{"vmessNotAnObject", "vmess://" + base64Encode(R"([{"add":"a"}])")},
        RejectCase{"vmessNotJson", "vmess://" + base64Encode("add=a")},
        RejectCase{"vmessEmpty", "vmess://"},
        RejectCase{"ssNoMethodSeparator", "ss://" + urlSafeUnpadded("nocolon") + "@h.example:1"},
        RejectCase{"ssBodyNotBase64", "ss://not*base64#x"},
        RejectCase{"ssDecodedBodyWithoutAt", "ss://" + base64Encode("aes-128-gcm:pw")},
        RejectCase{"ssEmptyServer", "ss://" + urlSafeUnpadded("aes-128-gcm:pw") + "@"},
        RejectCase{"ssBadNameEscape",
                   "ss://" + urlSafeUnpadded("aes-128-gcm:pw") + "@h.example:1#%G0"}),
    [](const auto& info) { return info.param.name; });

// One link with the single flag to look up; the rest of its record is left unchecked.
struct FlagCase {
  std::string link;
  // The record keeps a different key per protocol: allowInsecure for trojan, insecure for
  // hysteria2 and anytls.
  std::string key;
  bool expected;
};

// "1" and "true" are the only spellings that turn certificate checks off.
TEST(InsecureFlagTest, OnlyOneAndTrueCount) {
  const FlagCase cases[] = {
      {"trojan://pw@h:1?allowInsecure=1", "allowInsecure", true},
      {"trojan://pw@h:1?allowInsecure=true", "allowInsecure", true},
      {"trojan://pw@h:1?allowInsecure=yes", "allowInsecure", false},
      {"trojan://pw@h:1?allowInsecure=TRUE", "allowInsecure", false},
      {"trojan://pw@h:1?allowInsecure=0", "allowInsecure", false},
      {"trojan://pw@h:1", "allowInsecure", false},
      {"hysteria2://pw@h:1?insecure=true", "insecure", true},
      {"hysteria2://pw@h:1?insecure=on", "insecure", false},
      {"anytls://pw@h:1?insecure=1", "insecure", true},
      {"anytls://pw@h:1?insecure=2", "insecure", false},
  };
  for (const FlagCase& c : cases) {
    const std::optional<NodeRecord> record = SingboxSubscription::_parseNodeUri(c.link);
    ASSERT_TRUE(record) << c.link;
    EXPECT_EQ(record->toJson()["rawConfig"][c.key], c.expected) << c.link;
  }
}

}  // namespace
}  // namespace app
