// The panel's own node objects, in the V2Board and the XBoard layout, through
// the whole road: object → share link → node record (→ outbound).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/services/singbox/singbox_config_builder.h"
#include "app/services/singbox/singbox_subscription.h"

namespace app {
namespace {

using nlohmann::json;

// The user id handed to each conversion in these tests. It comes out as the uuid for vless and
// vmess and as the password for the other protocols, unless an XBoard node brings a password of
// its own. Raw JSON text cannot refer to the constant, so the expected records repeat it, and the
// derived Shadowsocks 2022 passwords depend on it too. Changing it means changing all of those.
constexpr char kUuid[] = "8c4f2a6e-3b1d-4e5f-9a7c-2d6b8e0f1a3c";

// Every member of `expected` must be in `actual` with the same value; maps
// are compared member by member, so a case lists only what it is about.
void expectSubset(const json& actual, const json& expected, const std::string& path = "") {
  // Anything that is not an object is a leaf, and that includes arrays: an array must match in
  // full, with the same length and order, unlike the maps around it.
  if (!expected.is_object()) {
    // The dumped text is compared rather than the values, which makes the check strict about type.
    // The number 443 dumps as 443 and the text "443" keeps its quotes, so a port left as text is
    // caught. An integer and a float of equal value differ as well, although the library's own
    // equality would accept them.
    EXPECT_EQ(actual.dump(), expected.dump()) << "at " << path;
    return;
  }
  // A failed ASSERT leaves only the current call. The caller goes on with the next member, so one
  // wrongly shaped branch does not hide differences in its siblings. An empty expected object asks
  // for nothing more than that an object is there.
  ASSERT_TRUE(actual.is_object()) << "at " << path << ": " << actual.dump();
  // Only the expected side is walked, so extra members in the actual value go unnoticed. A case
  // that must rule a member out has to name it, or use linkLacks.
  for (const auto& [key, value] : expected.items()) {
    const std::string at = path + "/" + key;
    // Presence is tested apart from the value, so null in an expected record is a real demand: the
    // key must exist and hold null. A record that simply left out "sni" would fail a case listing
    // "sni": null. Skipping on to the next key also keeps at() from throwing and lets one run
    // report every missing member on this level.
    if (!actual.contains(key)) {
      ADD_FAILURE() << "missing " << at << " in " << actual.dump(2);
      continue;
    }
    // The path grows with the depth, so a mismatch names its place: the server name of a record is
    // reached as "", then "/rawConfig", then "/rawConfig/sni".
    expectSubset(actual.at(key), value, at);
  }
}

// One row of the conversion tables. The rows are filled by position, so the order of the fields
// matters, and a new field belongs at the end with a default, or each row has to change.
struct ConversionCase {
  // Becomes the last part of the gtest name, so it must be unique within its table and made of
  // letters and digits; gtest rejects spaces, dashes and empty names when it registers the tests.
  std::string name;
  // Decides where the converter looks for the settings: V2Board rows keep them at the top level of
  // the node, XBoard rows under "protocol_settings".
  NodeLayout layout;
  std::string node;      // the panel's node object
  std::string expected;  // what the record must carry
  // Pieces that must occur somewhere in the link. They are searched in the text as it stands,
  // before any decoding, so they have to be written in escaped form: a slash as %2F, a space in
  // the name as %20. Their order in the link is not checked.
  std::vector<std::string> linkHas = {};
  // Pieces that must not occur anywhere in the link. "security=" rules the parameter out whatever
  // its value, and a bare word such as "obfs" also rules out longer names that contain it. A row
  // that needs only this list passes {} for linkHas, because the fields are positional.
  std::vector<std::string> linkLacks = {};
};

// gtest finds this by argument-dependent lookup, so it has to stay in the same namespace as the
// struct. Without it a failure message would show the raw bytes of the row instead of its name.
void PrintTo(const ConversionCase& c, std::ostream* os) {
  *os << c.name;
}

// Carries no state of its own. The V2Board and XBoard tables below all feed this one fixture, so a
// change to its test body applies to both layouts.
class NativeConversionTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(NativeConversionTest, ObjectToLinkToRecord) {
  const ConversionCase& c = GetParam();
  const std::optional<std::string> link =
      SingboxSubscription::_nativeToUri(kUuid, json::parse(c.node), c.layout);
  ASSERT_TRUE(link);
  for (const std::string& piece : c.linkHas)
    EXPECT_NE(link->find(piece), std::string::npos) << piece << " not in " << *link;
  for (const std::string& piece : c.linkLacks)
    EXPECT_EQ(link->find(piece), std::string::npos) << piece << " in " << *link;
  const std::optional<NodeRecord> record = SingboxSubscription::_parseNodeUri(*link);
  ASSERT_TRUE(record) << *link;
  expectSubset(record->toJson(), json::parse(c.expected));
}

// Short names that keep the layout column of the tables narrow.
constexpr NodeLayout kV2 = NodeLayout::v2board;
constexpr NodeLayout kX = NodeLayout::xboard;

// The "tls" level picks the security: 2 gives reality, 1 or the text "1" gives tls, and 0 leaves
// out both security and sni, even though the second row has a server name. Settings are found
// under the snake_case and the camelCase key. The name goes into the fragment with its space as
// %20. The encryption value is joined with dots, with "native" filled in between the method and
// "0rtt". From lists of paths and hosts the first entry is taken: "/p" and "h1.example". An IPv6
// host gets brackets in the link and loses them again in the record.
INSTANTIATE_TEST_SUITE_P(
    V2BoardVless, NativeConversionTest,
    ::testing::Values(
        ConversionCase{"reality",
                       kV2,
                       R"({"type": "vless", "host": "v.example", "port": 443, "name": "香港 01",
                           "tls": 2, "flow": "xtls-rprx-vision", "network": "tcp",
                           "tls_settings": {"server_name": "www.example.com",
                             "public_key": "pk", "short_id": "sid1", "fingerprint": "safari"}})",
                       R"({"protocol": "vless", "name": "香港 01", "address": "v.example",
                           "port": 443, "uuid": "8c4f2a6e-3b1d-4e5f-9a7c-2d6b8e0f1a3c",
                           "rawConfig": {"security": "reality", "sni": "www.example.com",
                             "pbk": "pk", "sid": "sid1", "flow": "xtls-rprx-vision",
                             "fp": "safari", "type": "tcp"}})",
                       {"security=reality", "#%E9%A6%99%E6%B8%AF%2001"}},
        ConversionCase{"plainWebSocketHasNoSecurityOrSni",
                       kV2,
                       R"({"type": "VLESS", "host": "v.example", "port": "80", "tls": 0,
                           "network": "ws", "networkSettings": {"path": "/ws",
                             "headers": {"Host": "cdn.example"}},
                           "tls_settings": {"server_name": "ignored.example"}})",
                       R"({"port": 80, "name": "", "rawConfig": {"security": null, "sni": null,
                           "type": "ws", "path": "/ws", "host": "cdn.example", "fp": "chrome"}})",
                       {},
                       {"security=", "sni="}},
        ConversionCase{"grpcWithEchAndPostQuantumEncryption",
                       kV2,
                       R"({"type": "vless", "host": "v.example", "port": 443, "tls": "1",
                           "network": "grpc", "network_settings": {"serviceName": "svc"},
                           "tlsSettings": {"server_name": "s.example", "ech": "cloudflare"},
                           "encryption": "mlkem768x25519plus",
                           "encryption_settings": {"rtt": "0rtt", "client_padding": "100-200",
                             "password": "k"}})",
                       R"({"rawConfig": {"security": "tls", "sni": "s.example", "type": "grpc",
                           "serviceName": "svc"}})",
                       {"encryption=mlkem768x25519plus.native.0rtt.100-200.k",
                        "ech=cloudflare-ech.com%2Bhttps%3A%2F%2F1.1.1.1%2Fdns-query"}},
        ConversionCase{"tcpHttpHeaderAndIpv6Host",
                       kV2,
                       R"({"type": "vless", "host": "2001:db8::5", "port": 443, "tls": 1,
                           "network": "tcp", "network_settings": {"header": {"type": "http",
                             "request": {"path": ["/p", "/q"],
                               "headers": {"Host": ["h1.example", "h2.example"]}}}}})",
                       R"({"address": "2001:db8::5", "rawConfig": {"host": "h1.example",
                           "path": "/p", "type": "tcp", "sni": null}})",
                       {"@[2001:db8::5]:443?", "headerType=http"}}),
    [](const auto& info) { return info.param.name; });

// For hysteria2 the port text is split: "443,5000-6000" gives port 443 plus mport, "5000-6000"
// alone gives its first port, 5000, plus mport, and a plain 443 drops mport although the node has
// one. "hysteria", "hy2" and "hysteria2" all end as hysteria2. For vmess, tls without a server
// name gives an empty sni, while tls off gives null. Trojan repeats its sni as peer. Shadowsocks
// without a cipher falls back to aes-256-gcm, and an obfs path that is not given becomes "/". A
// numeric created_at is accepted for the 2022 key.
INSTANTIATE_TEST_SUITE_P(
    V2BoardOthers, NativeConversionTest,
    ::testing::Values(
        ConversionCase{"vmessWebSocketTls", kV2,
                       R"({"type": "vmess", "host": "vm.example", "port": "8443", "name": "VM",
                           "tls": 1, "network": "ws", "networkSettings": {"path": "/vm",
                             "headers": {"Host": "cdn.example"}, "security": "aes-128-gcm"},
                           "tlsSettings": {"serverName": "sni.example"}})",
                       R"({"protocol": "vmess", "name": "VM", "address": "vm.example",
                           "port": 8443, "uuid": "8c4f2a6e-3b1d-4e5f-9a7c-2d6b8e0f1a3c",
                           "rawConfig": {"aid": 0, "scy": "aes-128-gcm", "net": "ws",
                             "type": "none", "path": "/vm", "host": "cdn.example", "tls": "tls",
                             "sni": "sni.example", "fp": "chrome"}})"},
        ConversionCase{"vmessTcpHttpWithoutTls", kV2,
                       R"({"type": "vmess", "host": "vm.example", "port": 80, "tls": 0,
                           "network_settings": {"header": {"type": "http", "request": {
                             "path": ["/a"], "headers": {"Host": ["h.example"]}}}}})",
                       R"({"rawConfig": {"net": "tcp", "type": "http", "path": "/a",
                           "host": "h.example", "tls": "", "sni": null}})"},
        // The address travels in JSON, so an IPv6 address stays bare.
        ConversionCase{"vmessIpv6AddressUnbracketed", kV2,
                       R"({"type": "vmess", "host": "2001:db8::7", "port": 443, "tls": true,
                           "network": "grpc", "network_settings": {"serviceName": "g"}})",
                       R"({"address": "2001:db8::7", "rawConfig": {"net": "grpc", "path": "g",
                           "tls": "tls", "sni": ""}})"},
        ConversionCase{"trojanWebSocket",
                       kV2,
                       R"({"type": "trojan", "host": "t.example", "port": 443, "name": "T",
                           "server_name": "sni.example", "allow_insecure": 1, "network": "ws",
                           "network_settings": {"path": "/tj", "headers": {"Host": "cdn"}}})",
                       R"({"protocol": "trojan", "name": "T", "address": "t.example",
                           "port": 443, "rawConfig": {"password": "8c4f2a6e-3b1d-4e5f-9a7c-2d6b8e0f1a3c",
                             "sni": "sni.example", "allowInsecure": true, "type": "ws",
                             "path": "/tj", "host": "cdn"}})",
                       {"peer=sni.example"}},
        ConversionCase{"trojanGrpcFromTlsSettings", kV2,
                       R"({"type": "trojan", "host": "t.example", "port": 443, "network": "grpc",
                           "networkSettings": {"serviceName": "g"},
                           "tls_settings": {"server_name": "s.example", "allow_insecure": 0}})",
                       R"({"rawConfig": {"sni": "s.example", "allowInsecure": false,
                           "type": "grpc", "serviceName": "g"}})"},
        ConversionCase{"shadowsocksClassicCipherUsesUuid", kV2,
                       R"({"type": "shadowsocks", "host": "ss.example", "port": 8388,
                           "name": "SS", "cipher": "aes-128-gcm"})",
                       R"({"protocol": "shadowsocks", "name": "SS", "address": "ss.example",
                           "port": 8388, "rawConfig": {"method": "aes-128-gcm",
                             "password": "8c4f2a6e-3b1d-4e5f-9a7c-2d6b8e0f1a3c",
                             "plugin": null, "plugin_opts": null}})"},
        ConversionCase{"shadowsocks2022DerivesKeys", kV2,
                       R"({"type": "ss", "host": "ss.example", "port": 443,
                           "cipher": "2022-blake3-aes-128-gcm", "created_at": 1700000000})",
                       R"({"rawConfig": {"method": "2022-blake3-aes-128-gcm",
                           "password": "MjQ5MjBkZWNmODNmNjk2MA==:OGM0ZjJhNmUtM2IxZC00ZQ=="}})"},
        ConversionCase{"shadowsocksHttpObfs", kV2,
                       R"({"type": "shadowsocks", "host": "ss.example", "port": 443,
                           "obfs": "http", "obfs-host": "o.example", "obfs-path": "/o"})",
                       R"({"rawConfig": {"method": "aes-256-gcm", "plugin": "obfs-local",
                           "plugin_opts": "obfs=http;obfs-host=o.example;path=/o"}})"},
        ConversionCase{"shadowsocksTlsObfsFromNetworkSettings", kV2,
                       R"({"type": "shadowsocks", "host": "ss.example", "port": 443,
                           "network": "http", "network_settings": {"Host": "h.example"}})",
                       R"({"rawConfig": {"plugin": "obfs-local",
                           "plugin_opts": "obfs=tls;obfs-host=h.example;path=/"}})"},
        ConversionCase{"hysteria2PortHopping",
                       kV2,
                       R"({"type": "hysteria2", "host": "hy.example", "port": "443,5000-6000",
                           "mport": "5000-6000", "obfs": "salamander", "obfs_password": "o+p&q",
                           "tls_settings": {"server_name": "s.example", "allow_insecure": 1}})",
                       R"({"protocol": "hysteria2", "port": 443, "rawConfig": {
                           "password": "8c4f2a6e-3b1d-4e5f-9a7c-2d6b8e0f1a3c", "sni": "s.example",
                           "insecure": true, "obfs": "salamander", "obfs_password": "o+p&q"}})",
                       {"@hy.example:443/?", "&mport=5000-6000"}},
        ConversionCase{"hysteria2RangeOnly",
                       kV2,
                       R"({"type": "hy2", "host": "hy.example", "port": "5000-6000",
                           "mport": "5000-6000"})",
                       R"({"port": 5000, "rawConfig": {"insecure": false}})",
                       {"&mport=5000-6000"}},
        ConversionCase{"hysteriaAnyCaseSinglePortNoMport",
                       kV2,
                       R"({"type": "Hysteria", "host": "hy.example", "port": 443,
                           "mport": "5000-6000"})",
                       R"({"protocol": "hysteria2", "port": 443, "rawConfig": {"sni": ""}})",
                       {},
                       {"mport"}},
        ConversionCase{"anytlsRealityGrpc", kV2,
                       R"({"type": "anytls", "host": "a.example", "port": 8443, "insecure": 1,
                           "server_name": "s.example", "tls": 2,
                           "tls_settings": {"public_key": "pk", "short_id": "ab"},
                           "network": "grpc", "network_settings": {"serviceName": "g"}})",
                       R"({"protocol": "anytls", "port": 8443, "rawConfig": {
                           "password": "8c4f2a6e-3b1d-4e5f-9a7c-2d6b8e0f1a3c", "insecure": true,
                           "sni": "s.example", "security": "reality", "pbk": "pk", "sid": "ab",
                           "fp": "chrome", "type": "grpc", "serviceName": "g"}})"}),
    [](const auto& info) { return info.param.name; });

// Here a missing fingerprint stays null for vless, where the V2Board table expects chrome.
// Encryption appears only when enabled and is "none" otherwise. A kcp seed travels as the path, an
// empty path list becomes "/", and h2 hosts are joined with a comma. For hysteria2 and anytls
// "tls" is a map, not a level. Obfs counts only when "open" is set, so a leftover password under
// "open": false must not reach the link. A plugin without options is dropped whole. In a trojan
// password, an unescaped "@" would end the user part early and "#" would start the fragment.
INSTANTIATE_TEST_SUITE_P(
    XBoard, NativeConversionTest,
    ::testing::Values(
        ConversionCase{
            "vlessTlsWebSocket",
            kX,
            R"({"type": "vless", "host": "x.example", "port": 443, "name": "X",
                           "protocol_settings": {"tls": 1, "flow": "xtls-rprx-vision",
                             "utls": {"enabled": true, "fingerprint": "chrome"},
                             "tls_settings": {"server_name": "s.example", "allow_insecure": true},
                             "encryption": {"enabled": 1, "encryption": "mlkem-x"},
                             "network": "ws", "network_settings": {"path": "/x",
                               "headers": {"Host": "cdn.example"}}}})",
            R"({"protocol": "vless", "name": "X", "uuid": "8c4f2a6e-3b1d-4e5f-9a7c-2d6b8e0f1a3c",
                           "rawConfig": {"security": "tls", "fp": "chrome", "sni": "s.example",
                             "flow": "xtls-rprx-vision", "type": "ws", "path": "/x",
                             "host": "cdn.example"}})",
            {"mode=multi", "encryption=mlkem-x", "allowInsecure=1"}},
        ConversionCase{"vlessRealityWithOwnPassword",
                       kX,
                       R"({"type": "vless", "host": "x.example", "port": 443,
                           "password": "node-pass", "protocol_settings": {"tls": 2,
                             "reality_settings": {"public_key": "pk", "short_id": "ab",
                               "server_name": "r.example"}}})",
                       R"({"uuid": "node-pass", "rawConfig": {"security": "reality",
                           "pbk": "pk", "sid": "ab", "sni": "r.example", "fp": null,
                           "type": "tcp"}})",
                       {"spx=%2F", "servername=r.example", "encryption=none"}},
        ConversionCase{"vlessKcpSeed", kX,
                       R"({"type": "vless", "host": "x.example", "port": 443,
                           "protocol_settings": {"network": "kcp",
                             "network_settings": {"seed": "s33d"}}})",
                       R"({"rawConfig": {"type": "none", "path": "s33d", "security": null}})"},
        ConversionCase{"vmessGrpcTls", kX,
                       R"({"type": "vmess", "host": "2001:db8::9", "port": 443, "name": "VX",
                           "protocol_settings": {"tls": 1, "utls": " firefox ",
                             "tls_settings": {"server_name": "s.example"}, "network": "grpc",
                             "network_settings": {"serviceName": "g"}}})",
                       R"({"protocol": "vmess", "name": "VX", "address": "2001:db8::9",
                           "uuid": "8c4f2a6e-3b1d-4e5f-9a7c-2d6b8e0f1a3c",
                           "rawConfig": {"net": "grpc", "type": "grpc", "path": "g",
                             "tls": "tls", "sni": "s.example", "fp": "firefox", "scy": "auto"}})"},
        ConversionCase{"vmessTcpHttpHeader", kX,
                       R"({"type": "vmess", "host": "vm.example", "port": 80,
                           "protocol_settings": {"network_settings": {"header": {"type": "http",
                             "request": {"path": [], "headers": {"Host": ["h.example"]}}}}}})",
                       R"({"rawConfig": {"net": "tcp", "type": "http", "path": "/",
                           "host": "h.example", "tls": ""}})"},
        ConversionCase{"vmessHttp2HostsJoined", kX,
                       R"({"type": "vmess", "host": "vm.example", "port": 443,
                           "protocol_settings": {"network": "h2", "network_settings": {
                             "path": "/h2", "host": ["a.example", "b.example"]}}})",
                       R"({"rawConfig": {"net": "h2", "type": "h2", "path": "/h2",
                           "host": "a.example,b.example"}})"},
        ConversionCase{"trojanUnreadableLevelMeansTls",
                       kX,
                       R"({"type": "trojan", "host": "t.example", "port": 443,
                           "protocol_settings": {"tls": "abc", "tls_settings": {
                             "server_name": "s.example", "allow_insecure": 0},
                             "network": "grpc", "network_settings": {"serviceName": "g"}}})",
                       R"({"rawConfig": {"password": "8c4f2a6e-3b1d-4e5f-9a7c-2d6b8e0f1a3c",
                           "allowInsecure": false, "sni": "s.example", "type": "grpc",
                           "serviceName": "g"}})",
                       {"peer=s.example"}},
        // Any password must come out as the panel gave it.
        ConversionCase{"trojanPasswordWithReservedCharacters",
                       kX,
                       R"({"type": "trojan", "host": "t.example", "port": 443,
                           "password": "p@ss#w:rd/?%+ 1",
                           "protocol_settings": {"tls": 2, "reality_settings": {
                             "public_key": "pk"}}})",
                       R"({"rawConfig": {"password": "p@ss#w:rd/?%+ 1", "sni": null,
                           "type": "tcp"}})",
                       {"security=reality"}},
        ConversionCase{"shadowsocksOwnPasswordAndPlugin", kX,
                       R"({"type": "shadowsocks", "host": "ss.example", "port": 443,
                           "password": "c2VydmVy:dXNlcg==", "protocol_settings": {
                             "cipher": "2022-blake3-aes-128-gcm", "plugin": "obfs-local",
                             "plugin_opts": "obfs=http;obfs-host=a.example"}})",
                       R"({"rawConfig": {"method": "2022-blake3-aes-128-gcm",
                           "password": "c2VydmVy:dXNlcg==", "plugin": "obfs-local",
                           "plugin_opts": "obfs=http;obfs-host=a.example"}})"},
        ConversionCase{"shadowsocksPluginWithoutOptionsIsDropped",
                       kX,
                       R"({"type": "shadowsocks", "host": "ss.example", "port": 443,
                           "protocol_settings": {"plugin": "obfs-local", "plugin_opts": ""}})",
                       R"({"rawConfig": {"method": "aes-256-gcm",
                           "password": "8c4f2a6e-3b1d-4e5f-9a7c-2d6b8e0f1a3c", "plugin": null,
                           "plugin_opts": null}})",
                       {},
                       {"plugin"}},
        ConversionCase{"hysteria2ObfsAndPorts",
                       kX,
                       R"({"type": "hysteria2", "host": "hy.example", "port": 443,
                           "ports": "20000-30000", "protocol_settings": {
                             "tls": {"server_name": "s.example", "allow_insecure": 1},
                             "obfs": {"open": 1, "password": "op"}}})",
                       R"({"protocol": "hysteria2", "rawConfig": {"sni": "s.example",
                           "insecure": true, "obfs": "salamander", "obfs_password": "op"}})",
                       {"mport=20000-30000"}},
        ConversionCase{"hysteria2ObfsClosed",
                       kX,
                       R"({"type": "hysteria2", "host": "hy.example", "port": 443,
                           "protocol_settings": {"obfs": {"open": false, "password": "op"}}})",
                       R"({"rawConfig": {"insecure": false, "obfs_password": null}})",
                       {},
                       {"obfs", "mport"}},
        ConversionCase{"anytls", kX,
                       R"({"type": "anytls", "host": "a.example", "port": 443, "password": "pw",
                           "protocol_settings": {"tls": {"server_name": "s.example",
                             "allow_insecure": true}}})",
                       R"({"protocol": "anytls", "rawConfig": {"password": "pw",
                           "sni": "s.example", "insecure": true, "type": "tcp"}})"}),
    [](const auto& info) { return info.param.name; });

// Refusal is an empty optional, not an exception and not a half-filled link, so a caller can skip
// such a node and go on with the rest of a subscription.
TEST(NativeToUriTest, NodesThatCannotBecomeLinks) {
  // Each entry breaks one requirement and is otherwise usable, so a failure points at one check:
  // first an unsupported and a missing type, then an empty and a missing host, then a port that is
  // absent, null or empty text.
  const char* nodes[] = {
      R"({"type": "socks", "host": "h.example", "port": 1080})",
      R"({"host": "h.example", "port": 443})",
      R"({"type": "vless", "host": "", "port": 443})",
      R"({"type": "vless", "port": 443})",
      R"({"type": "vless", "host": "h.example"})",
      R"({"type": "vless", "host": "h.example", "port": null})",
      R"({"type": "vless", "host": "h.example", "port": ""})",
  };
  // A new entry should likewise have a single defect; with two, one check could stop working while
  // the other still made the test pass.
  for (const char* node : nodes) {
    // Type, host and port sit at the top level in both layouts, so the refusal must not depend on
    // which layout is asked for.
    for (NodeLayout layout : {kV2, kX}) {
      EXPECT_EQ(SingboxSubscription::_nativeToUri(kUuid, json::parse(node), layout), std::nullopt)
          << node;
    }
  }
}

TEST(NativeToUriTest, LayoutPicksWhereTheSettingsAreRead) {
  // The same object read both ways: only XBoard looks into "protocol_settings".
  const json node = json::parse(R"({"type": "trojan", "host": "t.example", "port": 443,
      "server_name": "top.example", "protocol_settings": {"tls_settings": {
        "server_name": "nested.example"}}})");
  const auto sniOf = [&](NodeLayout layout) {
    const std::optional<NodeRecord> record = SingboxSubscription::_parseNodeUri(
        SingboxSubscription::_nativeToUri(kUuid, node, layout).value_or(""));
    return record ? record->toJson()["rawConfig"]["sni"].dump() : "nothing";
  };
  EXPECT_EQ(sniOf(kV2), "\"top.example\"");
  EXPECT_EQ(sniOf(kX), "\"nested.example\"");
}

// Like ConversionCase but without link pieces, since these rows look only at the far end of the
// road. It follows the same rules: filled by position, with a name that is unique and made of
// letters and digits.
struct OutboundCase {
  std::string name;
  NodeLayout layout;
  std::string node;
  std::string expected;  // what the outbound must carry
};

// Must stay beside the struct for gtest to pick it up, as with the other PrintTo.
void PrintTo(const OutboundCase& c, std::ostream* os) {
  *os << c.name;
}

// A fixture of its own is needed because the parameter type differs; a fixture can be instantiated
// only with rows of its own type.
class NativeToOutboundTest : public ::testing::TestWithParam<OutboundCase> {};

TEST_P(NativeToOutboundTest, ObjectToLinkToRecordToOutbound) {
  const OutboundCase& c = GetParam();
  const std::optional<std::string> link =
      SingboxSubscription::_nativeToUri(kUuid, json::parse(c.node), c.layout);
  ASSERT_TRUE(link);
  const std::optional<NodeRecord> record = SingboxSubscription::_parseNodeUri(*link);
  ASSERT_TRUE(record) << *link;
  const std::optional<nlohmann::ordered_json> outbound =
      SingboxConfigBuilder::_buildOutboundFromNode(*record, "node");
  ASSERT_TRUE(outbound) << record->toJson().dump(2);
  expectSubset(json(*outbound), json::parse(c.expected));
}

// One row for each protocol, so the rows show how record fields are renamed and regrouped: pbk and
// sid become tls.reality, and serviceName becomes transport.service_name. Port text turns into a
// number, "8443" to 8443 and "443,5000-6000" to 443. The passwords "o+p" and "p@ss" must survive
// the escaping in between. Some members appear without being in the node: insecure false, security
// "auto", and the alpn list for anytls. The Shadowsocks row gives created_at as text and must
// derive the same password as the aes-256 row of DerivePasswordTest.
INSTANTIATE_TEST_SUITE_P(
    BothLayouts, NativeToOutboundTest,
    ::testing::Values(
        OutboundCase{"xboardVlessReality", kX,
                     R"({"type": "vless", "host": "2001:db8::1", "port": 443,
                         "protocol_settings": {"tls": 2, "flow": "xtls-rprx-vision",
                           "utls": {"fingerprint": "chrome"}, "reality_settings": {
                             "public_key": "pk", "short_id": "ab", "server_name": "r.example"}}})",
                     R"({"type": "vless", "tag": "node", "server": "2001:db8::1",
                         "server_port": 443, "uuid": "8c4f2a6e-3b1d-4e5f-9a7c-2d6b8e0f1a3c",
                         "flow": "xtls-rprx-vision", "tls": {"enabled": true,
                           "server_name": "r.example", "insecure": false,
                           "utls": {"enabled": true, "fingerprint": "chrome"},
                           "reality": {"enabled": true, "public_key": "pk",
                             "short_id": "ab"}}})"},
        OutboundCase{"v2boardVmessWebSocket", kV2,
                     R"({"type": "vmess", "host": "vm.example", "port": "8443", "tls": 1,
                         "network": "ws", "networkSettings": {"path": "/vm",
                           "headers": {"Host": "cdn.example"}},
                         "tlsSettings": {"server_name": "sni.example"}})",
                     R"({"type": "vmess", "server": "vm.example", "server_port": 8443,
                         "alter_id": 0, "security": "auto",
                         "tls": {"enabled": true, "server_name": "sni.example"},
                         "transport": {"type": "ws", "path": "/vm",
                           "headers": {"Host": "cdn.example"}}})"},
        OutboundCase{"v2boardShadowsocks2022", kV2,
                     R"({"type": "shadowsocks", "host": "ss.example", "port": 443,
                         "cipher": "2022-blake3-aes-256-gcm", "created_at": "1700000000"})",
                     R"({"type": "shadowsocks", "server": "ss.example", "server_port": 443,
                         "method": "2022-blake3-aes-256-gcm",
                         "password": "MjQ5MjBkZWNmODNmNjk2MGI4MGY3MzdhMjhlZWFmYzE=:OGM0ZjJhNmUtM2IxZC00ZTVmLTlhN2MtMmQ2YjhlMGY="})"},
        OutboundCase{"v2boardHysteria2Obfs", kV2,
                     R"({"type": "hysteria", "host": "hy.example", "port": "443,5000-6000",
                         "obfs": "salamander", "obfs_password": "o+p",
                         "tls_settings": {"server_name": "s.example"}})",
                     R"({"type": "hysteria2", "server": "hy.example", "server_port": 443,
                         "password": "8c4f2a6e-3b1d-4e5f-9a7c-2d6b8e0f1a3c",
                         "obfs": {"type": "salamander", "password": "o+p"},
                         "tls": {"enabled": true, "server_name": "s.example",
                           "insecure": false}})"},
        OutboundCase{"xboardTrojanGrpc", kX,
                     R"({"type": "trojan", "host": "t.example", "port": 443, "password": "p@ss",
                         "protocol_settings": {"tls": 1, "tls_settings": {
                           "server_name": "s.example", "allow_insecure": 1},
                           "network": "grpc", "network_settings": {"serviceName": "g"}}})",
                     R"({"type": "trojan", "password": "p@ss", "tls": {"enabled": true,
                         "server_name": "s.example", "insecure": true},
                         "transport": {"type": "grpc", "service_name": "g"}})"},
        OutboundCase{"xboardAnytls", kX,
                     R"({"type": "anytls", "host": "a.example", "port": 443,
                         "protocol_settings": {"tls": {"server_name": "s.example"}}})",
                     R"({"type": "anytls", "password": "8c4f2a6e-3b1d-4e5f-9a7c-2d6b8e0f1a3c",
                         "tls": {"enabled": true, "server_name": "s.example",
                           "insecure": false, "alpn": ["h2", "http/1.1"]}})"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace app
