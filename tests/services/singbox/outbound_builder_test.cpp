// Node records to outbounds, transports and tags. Expected outbounds are
// compared as indented text, so the key order the core's format documents is
// checked too and a failure shows a readable diff.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/services/singbox/singbox_config_builder.h"

namespace app {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Turns node records into sing-box outbounds, transports and tags through SingboxConfigBuilder and
// checks each result against a table of cases. Every suite has the same shape: a case struct holds
// the input and the wanted result, an empty fixture carries it as the test parameter, one test
// body makes the call, and a table supplies the rows. Outbounds and transports go through the two
// text helpers, so a missing result and an empty expected text both become "(none)". Tags are
// compared directly, first one node at a time and then as whole lists, where uniqueness matters.
// The rows share no state and can run in any order.
std::string pretty(const std::optional<ordered_json>& value) {
  return value ? value->dump(2) : "(none)";
}

// `text` parsed with its key order kept; empty text is "none".
std::string prettyText(const std::string& text) {
  // Parsing and dumping again removes the line breaks and padding of the raw literals, so a row
  // may be laid out freely while its keys stay in the written order. A malformed literal throws a
  // parse error, which fails that row instead of passing as "(none)".
  return text.empty() ? "(none)" : ordered_json::parse(text).dump(2);
}

// One protocol row. The fields are filled by position in the table, so a new field belongs at the
// end or every row has to change.
struct OutboundCase {
  // Becomes the last part of the test's name, so it has to be unique within the table and made of
  // letters, digits and underscores; GoogleTest refuses other names.
  std::string name;
  // A plain json object, which sorts its keys, so the order in which a row lists its input fields
  // has no effect. The connection fields sit at the top and the protocol's own settings under
  // rawConfig. Null, empty and absent are distinct inputs, and several rows exist to tell them
  // apart: a null host gives a WebSocket transport without headers, while an empty host gives a
  // Host header with an empty value.
  json node;
  // Key order counts here. For example, hysteria2 must put obfs before tls, and vless must put
  // packet_encoding before flow, tls and transport. Swapping two keys in the builder fails the row
  // even though the JSON means the same.
  std::string expected;  // JSON text; empty when no outbound is made
};

// Empty because the tests need no setup; it gives the rows a suite to attach to.
class OutboundTest : public ::testing::TestWithParam<OutboundCase> {};

TEST_P(OutboundTest, BuildsTheCoreOutbound) {
  EXPECT_EQ(pretty(SingboxConfigBuilder::_buildOutboundFromNode(
                NodeRecord::fromJson(GetParam().node), "T")),
            prettyText(GetParam().expected));
}

// The fallbacks differ by protocol. With no sni, vless over TLS names the server (w.example) even
// though host is cdn.example, while vmess with an empty sni names the host (front.example).
// Protocol words match in any case ("VLESS"), and ss and hy2 are aliases. Port "2053" is read as
// 2053, but "abc" becomes 443. Vless keeps a disabled chrome utls block when no fingerprint is
// given, anytls fills in a default alpn, and trojan takes its password from id when password is
// absent. An unsupported protocol gives no outbound, even with a full endpoint.
INSTANTIATE_TEST_SUITE_P(
    Protocols, OutboundTest,
    ::testing::Values(
        OutboundCase{
            "vlessRealityWithFingerprint",
            {{"protocol", "vless"},
             {"name", "n"},
             {"address", "r.example"},
             {"port", 443},
             {"uuid", "u-1"},
             {"rawConfig",
              {{"type", "tcp"},
               {"security", "reality"},
               {"sni", "www.apple.com"},
               {"host", nullptr},
               {"path", nullptr},
               {"fp", "firefox"},
               {"pbk", "PUB"},
               {"sid", "ab12"},
               {"flow", "xtls-rprx-vision"},
               {"serviceName", nullptr},
               {"alpn", nullptr}}}},
            R"({"type":"vless","tag":"T","server":"r.example","server_port":443,"uuid":"u-1",
                "domain_resolver":"dns-local","packet_encoding":"xudp","flow":"xtls-rprx-vision",
                "tls":{"enabled":true,"server_name":"www.apple.com","insecure":false,
                       "utls":{"enabled":true,"fingerprint":"firefox"},
                       "reality":{"enabled":true,"public_key":"PUB","short_id":"ab12"}}})"},
        OutboundCase{
            "vlessRealityWithoutFingerprintKeepsChromeDisabled",
            {{"protocol", "vless"},
             {"address", "r.example"},
             {"port", 8443},
             {"uuid", "u"},
             {"rawConfig", {{"security", "reality"}, {"fp", nullptr}, {"flow", ""}}}},
            R"({"type":"vless","tag":"T","server":"r.example","server_port":8443,"uuid":"u",
                "domain_resolver":"dns-local","packet_encoding":"xudp",
                "tls":{"enabled":true,"server_name":"r.example","insecure":false,
                       "utls":{"enabled":false,"fingerprint":"chrome"},
                       "reality":{"enabled":true,"public_key":"","short_id":""}}})"},
        OutboundCase{"vlessPlainTcpHasNoTlsNorTransport",
                     {{"protocol", "vless"},
                      {"address", "p.example"},
                      {"port", 80},
                      {"uuid", "u"},
                      {"rawConfig", {{"type", "tcp"}, {"security", nullptr}}}},
                     R"({"type":"vless","tag":"T","server":"p.example","server_port":80,"uuid":"u",
                "domain_resolver":"dns-local","packet_encoding":"xudp"})"},
        OutboundCase{
            "vlessTlsFlagAndSkipCertVerifyOverWebSocket",
            {{"protocol", "VLESS"},
             {"address", "w.example"},
             {"port", "2053"},
             {"uuid", "u"},
             {"rawConfig",
              {{"tls", true},
               {"skip-cert-verify", true},
               {"net", "ws"},
               {"path", "/ray"},
               {"host", "cdn.example"}}}},
            R"({"type":"vless","tag":"T","server":"w.example","server_port":2053,"uuid":"u",
                "domain_resolver":"dns-local","packet_encoding":"xudp",
                "tls":{"enabled":true,"server_name":"w.example","insecure":true,
                       "utls":{"enabled":false,"fingerprint":"chrome"}},
                "transport":{"type":"ws","path":"/ray","headers":{"Host":"cdn.example"}}})"},
        OutboundCase{
            "vmessWebSocketWithEmptyHostAndNoPath",
            {{"protocol", "vmess"},
             {"address", "v.example"},
             {"port", 8080},
             {"uuid", "id-1"},
             {"rawConfig",
              {{"aid", 0}, {"scy", "auto"}, {"net", "ws"}, {"host", ""}, {"tls", ""}}}},
            R"({"type":"vmess","tag":"T","server":"v.example","server_port":8080,"uuid":"id-1",
                "alter_id":0,"security":"auto","domain_resolver":"dns-local",
                "transport":{"type":"ws","path":"/","headers":{"Host":""}}})"},
        OutboundCase{
            "vmessTlsNamesTheHostWhenSniIsEmpty",
            {{"protocol", "vmess"},
             {"address", "v.example"},
             {"port", 443},
             {"uuid", "id"},
             {"rawConfig",
              {{"aid", 2},
               {"scy", "aes-128-gcm"},
               {"net", "grpc"},
               {"tls", "tls"},
               {"sni", ""},
               {"host", "front.example"},
               {"path", "svc"}}}},
            R"({"type":"vmess","tag":"T","server":"v.example","server_port":443,"uuid":"id",
                "alter_id":2,"security":"aes-128-gcm","domain_resolver":"dns-local",
                "tls":{"enabled":true,"server_name":"front.example"},
                "transport":{"type":"grpc","service_name":"svc"}})"},
        OutboundCase{"vmessTcpWithHttpHeaderCamouflage",
                     {{"protocol", "vmess"},
                      {"address", "v.example"},
                      {"port", 80},
                      {"uuid", "id"},
                      {"rawConfig",
                       {{"net", "tcp"}, {"type", "http"}, {"host", "a.example"}, {"path", "/x"}}}},
                     R"({"type":"vmess","tag":"T","server":"v.example","server_port":80,"uuid":"id",
                "alter_id":0,"security":"auto","domain_resolver":"dns-local",
                "transport":{"type":"http","host":["a.example"],"path":"/x"}})"},
        OutboundCase{"vmessTcpWithoutCamouflage",
                     {{"protocol", "vmess"},
                      {"address", "v.example"},
                      {"port", 80},
                      {"uuid", "id"},
                      {"rawConfig", {{"net", "tcp"}, {"type", "none"}, {"host", "a.example"}}}},
                     R"({"type":"vmess","tag":"T","server":"v.example","server_port":80,"uuid":"id",
                "alter_id":0,"security":"auto","domain_resolver":"dns-local"})"},
        OutboundCase{"trojanGrpcUsesThePathAsServiceName",
                     {{"protocol", "trojan"},
                      {"address", "t.example"},
                      {"port", 443},
                      {"rawConfig",
                       {{"password", "secret-1"},
                        {"sni", nullptr},
                        {"type", "grpc"},
                        {"host", nullptr},
                        {"path", "tunnel"},
                        {"serviceName", nullptr},
                        {"allowInsecure", true}}}},
                     R"({"type":"trojan","tag":"T","server":"t.example","server_port":443,
                "password":"secret-1","domain_resolver":"dns-local",
                "tls":{"enabled":true,"server_name":"t.example","insecure":true},
                "transport":{"type":"grpc","service_name":"tunnel"}})"},
        OutboundCase{
            "trojanTcpHasNoTransport",
            {{"protocol", "trojan"},
             {"address", "t.example"},
             {"port", 443},
             {"rawConfig",
              {{"password", "p"},
               {"sni", "s.example"},
               {"type", "tcp"},
               {"allowInsecure", false}}}},
            R"({"type":"trojan","tag":"T","server":"t.example","server_port":443,"password":"p",
                "domain_resolver":"dns-local",
                "tls":{"enabled":true,"server_name":"s.example","insecure":false}})"},
        OutboundCase{
            "emptySniNamesTheServer",
            {{"protocol", "trojan"},
             {"address", "t.example"},
             {"port", 443},
             {"rawConfig", {{"password", "p"}, {"sni", ""}}}},
            R"({"type":"trojan","tag":"T","server":"t.example","server_port":443,"password":"p",
                "domain_resolver":"dns-local",
                "tls":{"enabled":true,"server_name":"t.example","insecure":false}})"},
        OutboundCase{"shadowsocksPluginWithoutOptions",
                     {{"protocol", "shadowsocks"},
                      {"address", "s.example"},
                      {"port", 8388},
                      {"rawConfig",
                       {{"method", "chacha20-ietf-poly1305"},
                        {"password", "pw"},
                        {"plugin", "obfs-local"},
                        {"plugin_opts", nullptr}}}},
                     R"({"type":"shadowsocks","tag":"T","server":"s.example","server_port":8388,
                "method":"chacha20-ietf-poly1305","password":"pw","domain_resolver":"dns-local",
                "plugin":"obfs-local"})"},
        OutboundCase{"ssAliasWithCipherAndNoPassword",
                     {{"protocol", "ss"},
                      {"address", "s.example"},
                      {"port", 8388},
                      {"rawConfig", {{"cipher", "aes-128-gcm"}}}},
                     R"({"type":"shadowsocks","tag":"T","server":"s.example","server_port":8388,
                "method":"aes-128-gcm","password":"","domain_resolver":"dns-local"})"},
        OutboundCase{"hysteria2WithoutObfs",
                     {{"protocol", "hysteria2"},
                      {"address", "h.example"},
                      {"port", 443},
                      {"rawConfig",
                       {{"password", "pw"},
                        {"sni", nullptr},
                        {"insecure", false},
                        {"obfs_password", nullptr}}}},
                     R"({"type":"hysteria2","tag":"T","server":"h.example","server_port":443,
                "password":"pw","domain_resolver":"dns-local",
                "tls":{"enabled":true,"server_name":"h.example","insecure":false}})"},
        OutboundCase{"hysteria2WithSalamanderObfs",
                     {{"protocol", "hy2"},
                      {"address", "h.example"},
                      {"port", 8443},
                      {"rawConfig",
                       {{"password", "pw"},
                        {"sni", "sni.example"},
                        {"insecure", true},
                        {"obfs", "salamander"},
                        {"obfs_password", "ob"}}}},
                     R"({"type":"hysteria2","tag":"T","server":"h.example","server_port":8443,
                "password":"pw","domain_resolver":"dns-local",
                "obfs":{"type":"salamander","password":"ob"},
                "tls":{"enabled":true,"server_name":"sni.example","insecure":true}})"},
        OutboundCase{
            "anytlsWithRealityOverWebSocket",
            {{"protocol", "anytls"},
             {"address", "a.example"},
             {"port", 443},
             {"rawConfig",
              {{"password", "pw"},
               {"sni", nullptr},
               {"fp", "chrome"},
               {"security", "reality"},
               {"pbk", "K"},
               {"sid", nullptr},
               {"type", "ws"},
               {"host", nullptr},
               {"path", nullptr},
               {"insecure", false}}}},
            R"({"type":"anytls","tag":"T","server":"a.example","server_port":443,"password":"pw",
                "domain_resolver":"dns-local",
                "tls":{"enabled":true,"server_name":"a.example","insecure":false,
                       "alpn":["h2","http/1.1"],"utls":{"enabled":true,"fingerprint":"chrome"},
                       "reality":{"enabled":true,"public_key":"K","short_id":""}},
                "transport":{"type":"ws","path":"/"}})"},
        OutboundCase{
            "endpointFromRawSettingsWithUnparsablePort",
            {{"protocol", "trojan"},
             {"rawConfig", {{"address", "raw.example"}, {"port", "abc"}, {"id", "from-id"}}}},
            R"({"type":"trojan","tag":"T","server":"raw.example","server_port":443,
                "password":"from-id","domain_resolver":"dns-local",
                "tls":{"enabled":true,"server_name":"raw.example","insecure":false}})"},
        OutboundCase{"unknownProtocol",
                     {{"protocol", "wireguard"}, {"address", "w.example"}, {"port", 51820}},
                     ""}),
    [](const auto& info) { return info.param.name; });

// One transport row. Its input is just the rawConfig part of a node, so transport rules can be
// checked without a protocol around them.
struct TransportCase {
  std::string name;
  // The network word may come under net, network or type. An input with no settings is written
  // json::object(), because empty braces would make a json null instead of an empty object.
  json raw;
  // An empty text covers two situations: plain tcp, which needs no transport block, and networks
  // the builder makes no block for, such as kcp and httpupgrade.
  std::string expected;  // JSON text; empty when there is no transport
};

// Kept apart from the outbound fixture because a parameterized fixture is bound to one parameter
// type.
class TransportTest : public ::testing::TestWithParam<TransportCase> {};

TEST_P(TransportTest, FollowsTheNetworkWord) {
  EXPECT_EQ(pretty(SingboxConfigBuilder::_buildTransportFromRaw(
                NodeRecord::fromJson({{"rawConfig", GetParam().raw}}))),
            prettyText(GetParam().expected));
}

// The word type has two roles. Without net it names the network, so type http gives an http
// transport; beside net tcp it names the header disguise, which also ends as http. The two routes
// treat an empty host differently: the first keeps it as [""], the second leaves host out. When
// net is ws, a type of grpc and its serviceName are ignored. A single host string is wrapped in a
// list, and a list such as a.example, b.example passes through whole.
INSTANTIATE_TEST_SUITE_P(
    Networks, TransportTest,
    ::testing::Values(
        TransportCase{"h2WithHostList",
                      {{"net", "h2"}, {"host", {"a.example", "b.example"}}, {"path", "/h"}},
                      R"({"type":"http","host":["a.example","b.example"],"path":"/h"})"},
        TransportCase{"httpWithoutHost", {{"network", "http"}}, R"({"type":"http","path":"/"})"},
        TransportCase{"httpKeepsAnEmptyHost",
                      {{"type", "http"}, {"host", ""}},
                      R"({"type":"http","host":[""],"path":"/"})"},
        TransportCase{"tcpHttpDropsAnEmptyHost",
                      {{"net", "tcp"}, {"type", "http"}, {"host", ""}},
                      R"({"type":"http","path":"/"})"},
        TransportCase{"netWinsOverType",
                      {{"net", "ws"}, {"type", "grpc"}, {"serviceName", "s"}},
                      R"({"type":"ws","path":"/"})"},
        TransportCase{
            "grpcWithoutNames", {{"type", "grpc"}}, R"({"type":"grpc","service_name":""})"},
        TransportCase{"nothingGivenIsTcp", json::object(), ""},
        TransportCase{"kcp", {{"net", "kcp"}}, ""},
        TransportCase{"httpupgrade", {{"type", "httpupgrade"}, {"host", "x"}}, ""}),
    [](const auto& info) { return info.param.name; });

// One row for naming a single node, without regard to other nodes.
struct TagCase {
  std::string name;
  // A node without a usable name needs protocol and address for its tag; rows leave fields out to
  // show what stands in for them.
  json node;
  // The node's zero-based place in its list. It shows up just in the made-up tags: "HK 01" at
  // index 0 carries no number, while a nameless trojan at index 3 ends in "-3".
  std::size_t index;
  // Compared byte for byte, so these literals have to be compiled as UTF-8 to match the tags with
  // Chinese names.
  std::string expected;
};

// Separate from the list fixture below because no duplicate handling takes part at this level.
class NodeTagTest : public ::testing::TestWithParam<TagCase> {};

TEST_P(NodeTagTest, NamesTheNode) {
  EXPECT_EQ(SingboxConfigBuilder::nodeTag(NodeRecord::fromJson(GetParam().node), GetParam().index),
            GetParam().expected);
}

// A name made of spaces counts as missing, and trimming covers the full-width space U+3000 as well
// as spaces and tabs. The fallback is the upper-cased protocol, the trimmed address and the index
// joined by dashes, so hysteria2 with " h.example " at 0 gives "HYSTERIA2-h.example-0". With
// nothing known, PROXY replaces the protocol and the address stays empty, hence the two dashes in
// "PROXY--7".
INSTANTIATE_TEST_SUITE_P(
    Records, NodeTagTest,
    ::testing::Values(
        TagCase{"trimmedName", {{"name", "  HK 01 \t"}, {"protocol", "vless"}}, 0, "HK 01"},
        TagCase{"fullWidthSpacesTrimmed", {{"name", "\u3000日本 东京\u3000"}}, 2, "日本 东京"},
        TagCase{"namelessTrojan",
                {{"name", ""}, {"protocol", "trojan"}, {"address", "1.2.3.4"}},
                3,
                "TROJAN-1.2.3.4-3"},
        TagCase{"blankNameAndPaddedAddress",
                {{"name", "   "}, {"protocol", "hysteria2"}, {"address", " h.example "}},
                0,
                "HYSTERIA2-h.example-0"},
        TagCase{"nothingKnown", json::object(), 7, "PROXY--7"}),
    [](const auto& info) { return info.param.name; });

// One row for tagging a whole list, where a node's tag can depend on the nodes before and after
// it.
struct TagsCase {
  std::string name;
  // Node names in list order. Order matters, since the first holder of a repeated name keeps it
  // bare and later ones get numbers.
  std::vector<std::string> names;
  // One tag per name, at the same position, so callers can match tags to nodes by index.
  std::vector<std::string> expected;
};

// The list of nodes is built inside the test, so the fixture needs no members.
class NodeTagsTest : public ::testing::TestWithParam<TagsCase> {};

TEST_P(NodeTagsTest, MakesEveryTagUnique) {
  NodeList nodes;
  for (const std::string& name : GetParam().names) {
    nodes.push_back(
        NodeRecord::fromJson({{"name", name}, {"protocol", "vless"}, {"address", "1.1.1.1"}}));
  }
  EXPECT_EQ(SingboxConfigBuilder::nodeTags(nodes), GetParam().expected);
}

// Repeats are counted after trimming, so " HK" as the third of its name becomes "HK 3". A number
// that some node carries as its own name is skipped even when that node comes later: for HK, HK,
// "HK 2" the second gets "HK 3" and the third keeps "HK 2", so all names must be known before
// numbering starts. The config's own outbound names, such as direct, count as taken from the
// start, which is why the first node with that name already gets "direct 2".
INSTANTIATE_TEST_SUITE_P(
    Lists, NodeTagsTest,
    ::testing::Values(
        TagsCase{"distinctNamesKept", {"HK", "JP"}, {"HK", "JP"}},
        TagsCase{"repeatedNamesNumbered",
                 {"HK", "HK", " HK", "JP", "HK"},
                 {"HK", "HK 2", "HK 3", "JP", "HK 4"}},
        TagsCase{"numberANodeCarriesIsSkipped", {"HK", "HK", "HK 2"}, {"HK", "HK 3", "HK 2"}},
        TagsCase{"laterOwnNameYieldsToNothing", {"HK 2", "HK", "HK"}, {"HK 2", "HK", "HK 3"}},
        TagsCase{"fixedOutboundNamesAreTaken",
                 {"direct", "block", "节点选择", "自动选择（推荐）", "香港优选"},
                 {"direct 2", "block 2", "节点选择 2", "自动选择（推荐） 2", "香港优选 2"}},
        TagsCase{
            "namelessNodesKeepTheirIndexedTags", {"", ""}, {"VLESS-1.1.1.1-0", "VLESS-1.1.1.1-1"}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace app
