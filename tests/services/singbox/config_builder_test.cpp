// The configuration document: region groups, the user's routing rules and
// chain proxies, and whole documents compared with golden files as text, so
// key order (part of the core's contract) is checked as well. Run with
// UPDATE_GOLDEN=1 to rewrite the golden files, then review their diff.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/platform/base64.h"
#include "app/services/singbox/singbox_config_builder.h"
#include "app/services/singbox/singbox_subscription.h"
#include "tests/platform/temp_dir.h"

namespace app {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Parsing and dumping again removes the spacing of the literal, so an expected text may be wrapped
// over several lines. ordered_json keeps keys in the order they were written, so a key in the
// wrong place still fails the comparison. A literal that is not valid JSON throws here and fails
// the test.
std::string prettyText(const std::string& text) {
  return ordered_json::parse(text).dump(2);
}

// The vector becomes one JSON array and is dumped with the same indent as in prettyText, which
// makes the two texts comparable. An empty list gives "[]", so a case that expects nothing can
// simply be written as that.
std::string pretty(const std::vector<ordered_json>& list) {
  return ordered_json(list).dump(2);
}

struct RegionCase {
  // Becomes the suffix of the test's name, so it must be unique within the suite and hold only
  // ASCII letters, digits and underscores. The tag itself could not serve, as it has spaces and
  // Chinese characters.
  std::string name;
  std::string tag;
  // The names of the groups expected to match, in the order of regionGroupPatterns(). Empty when
  // the tag belongs to no region.
  std::vector<std::string> groups;
};

class RegionGroupTest : public ::testing::TestWithParam<RegionCase> {};

TEST_P(RegionGroupTest, MatchesAnywhereIgnoringCase) {
  std::vector<std::string> matched;
  // Each pattern is tried against the tag without stopping at the first match, since one node may
  // sit in several groups. The names are gathered in table order, so the vector comparison checks
  // that order as well as the matches.
  for (const RegionGroupPattern& group : SingboxConfigBuilder::regionGroupPatterns()) {
    if (group.matches(GetParam().tag)) matched.push_back(group.name);
  }
  EXPECT_EQ(matched, GetParam().groups);
}

// Matching is by plain substring, whatever the case: "Australia Sydney" lands in the US group
// because "Australia" contains "us". "HK→JP relay" matches two groups, and "SG US JP TW HK" shows
// that the result follows the table and not the order of codes in the tag. A change to a pattern
// must keep these results, the Australian one included.
INSTANTIATE_TEST_SUITE_P(
    Tags, RegionGroupTest,
    ::testing::Values(RegionCase{"chineseHongKong", "香港 IPLC 01", {"香港优选"}},
                      RegionCase{"lowerCaseCode", "hk-bgp-2", {"香港优选"}},
                      RegionCase{"taipei", "Taipei 3", {"台湾优选"}},
                      RegionCase{"osaka", "大阪 01", {"日本优选"}},
                      RegionCase{"australiaContainsUs", "Australia Sydney", {"美国优选"}},
                      RegionCase{"siliconValley", "硅谷 A", {"美国优选"}},
                      RegionCase{"singaporeShortName", "坡 01", {"新加坡优选"}},
                      RegionCase{"traditionalLionCity", "獅城 02", {"新加坡优选"}},
                      RegionCase{"relayInSeveralGroups", "HK→JP relay", {"香港优选", "日本优选"}},
                      RegionCase{"allFiveInTableOrder",
                                 "SG US JP TW HK",
                                 {"香港优选", "台湾优选", "日本优选", "美国优选", "新加坡优选"}},
                      RegionCase{"germany", "德国 法兰克福", {}}),
    [](const auto& info) { return info.param.name; });

struct RuleCase {
  std::string name;
  // Plain json is enough for the input, because the order of keys in a user's rule has no meaning.
  // Only the expected side needs its order kept, and it is therefore held as text.
  json rules;
  std::string expected;  // the route rules as JSON text
};

class CustomRouteRulesTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(CustomRouteRulesTest, BuildsRouteRules) {
  // The builder's list and the expected text go through the same indent, so they differ only in
  // content or key order.
  EXPECT_EQ(pretty(SingboxConfigBuilder::_buildCustomRouteRules(GetParam().rules)),
            prettyText(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Rules, CustomRouteRulesTest,
    ::testing::Values(
        RuleCase{"entriesSplitTrimmedAndBlanksDropped",
                 json::array({{{"type", " domain_suffix "},
                               {"value", " a.cn ,\n\nb.cn,, \u3000c.cn\n"},
                               {"outbound", "direct"}}}),
                 R"([{"domain_suffix":["a.cn","b.cn","c.cn"],"outbound":"direct"}])"},
        RuleCase{
            "blockRejectsWithoutOutbound",
            json::array({{{"type", "ip_cidr"}, {"value", "10.0.0.0/8"}, {"outbound", "block"}}}),
            R"([{"ip_cidr":["10.0.0.0/8"],"action":"reject"}])"},
        RuleCase{"otherOutboundsGoThroughTheSelector",
                 json::array({{{"type", "process_name"}, {"value", "curl"}, {"outbound", "reject"}},
                              {{"type", "package_name"}, {"value", "org.example"}}}),
                 R"([{"process_name":["curl"],"outbound":"节点选择"},
                     {"package_name":["org.example"],"outbound":"节点选择"}])"},
        RuleCase{
            "unknownKindBlankValueAndDisabledLeftOut",
            json::array({{{"type", "geoip"}, {"value", "cn"}},
                         {{"type", "domain"}, {"value", " ,\n "}},
                         {{"type", "domain"}, {"value", "x.com"}, {"enabled", false}},
                         {{"value", "y.com"}},
                         "not a rule",
                         {{"type", "domain_keyword"}, {"value", "ads"}, {"enabled", "false"}}}),
            R"([{"domain_keyword":["ads"],"outbound":"节点选择"}])"},
        RuleCase{"notAList", json::object({{"type", "domain"}, {"value", "x.com"}}), "[]"}),
    [](const auto& info) { return info.param.name; });

struct ChainCase {
  std::string name;
  // Raw user entries, in which a port may be a number or a string and fields may be missing.
  json proxies;
  std::string expected;  // the chain outbounds as JSON text
};

class ChainProxyOutboundsTest : public ::testing::TestWithParam<ChainCase> {};

TEST_P(ChainProxyOutboundsTest, BuildsUsableChainProxies) {
  // Tags already used by nodes and groups. They play two parts: a chain proxy may not take one of
  // these names, and its detour must be one of them. The views point at string literals, which
  // live for the whole program, so the set needs no storage of its own.
  const std::unordered_set<std::string_view> taken{"自动选择（推荐）", "香港优选", "HK 01",
                                                   "JP 02"};
  const ChainProxyOutbounds chain =
      SingboxConfigBuilder::_buildChainProxyOutbounds(GetParam().proxies, taken);
  EXPECT_EQ(pretty(chain.outbounds), prettyText(GetParam().expected));
  // The tags are collected again from the built outbounds and compared with chain.tags. Both lists
  // must have the same entries in the same order, so an entry that was left out may not survive in
  // the tag list alone.
  std::vector<std::string> outboundTags;
  for (const ordered_json& outbound : chain.outbounds) outboundTags.push_back(outbound["tag"]);
  EXPECT_EQ(chain.tags, outboundTags);
}

// Names, servers and detours are trimmed, the port "1080" becomes a number, and a missing type
// means socks. Ports 1 and 65535 are kept, while 0, 70000 and "x" drop the entry. The names
// "direct" and "节点选择" are refused although the taken set lacks them, and of two entries named
// "twice" the first wins. A detour to another chain proxy, as from "c" to "a", falls back to the
// automatic group, so chain proxies never depend on each other.
INSTANTIATE_TEST_SUITE_P(
    Proxies, ChainProxyOutboundsTest,
    ::testing::Values(
        ChainCase{"socksWithCredentialsThroughANode",
                  json::array({{{"name", " office "},
                                {"type", "socks"},
                                {"server", " 192.0.2.9 "},
                                {"port", "1080"},
                                {"username", "u"},
                                {"password", "p"},
                                {"detour", " JP 02 "}}}),
                  R"([{"type":"socks","tag":"office","server":"192.0.2.9","server_port":1080,
                       "version":"5","username":"u","password":"p","detour":"JP 02"}])"},
        ChainCase{"httpInAnyCaseWithoutCredentials",
                  json::array({{{"name", "web"},
                                {"type", "HTTP"},
                                {"server", "w.example"},
                                {"port", 8080},
                                {"username", ""},
                                {"detour", "香港优选"}}}),
                  R"([{"type":"http","tag":"web","server":"w.example","server_port":8080,
                       "detour":"香港优选"}])"},
        ChainCase{
            "missingDetoursUseTheAutomaticGroup",
            json::array({{{"name", "a"}, {"server", "s"}, {"port", 1}, {"detour", "gone"}},
                         {{"name", "b"}, {"server", "s"}, {"port", 65535}, {"detour", "节点选择"}},
                         {{"name", "c"}, {"server", "s"}, {"port", 2}, {"detour", "a"}}}),
            R"([{"type":"socks","tag":"a","server":"s","server_port":1,"version":"5",
                       "detour":"自动选择（推荐）"},
                      {"type":"socks","tag":"b","server":"s","server_port":65535,"version":"5",
                       "detour":"自动选择（推荐）"},
                      {"type":"socks","tag":"c","server":"s","server_port":2,"version":"5",
                       "detour":"自动选择（推荐）"}])"},
        ChainCase{
            "unusableEntriesLeftOut",
            json::array({{{"name", "HK 01"}, {"server", "s"}, {"port", 1080}},
                         {{"name", "香港优选"}, {"server", "s"}, {"port", 1080}},
                         {{"name", "direct"}, {"server", "s"}, {"port", 1080}},
                         {{"name", "节点选择"}, {"server", "s"}, {"port", 1080}},
                         {{"name", "zero"}, {"server", "s"}, {"port", 0}},
                         {{"name", "big"}, {"server", "s"}, {"port", 70000}},
                         {{"name", "text"}, {"server", "s"}, {"port", "x"}},
                         {{"name", "  "}, {"server", "s"}, {"port", 1080}},
                         {{"name", "noserver"}, {"server", " "}, {"port", 1080}},
                         {{"name", "off"}, {"server", "s"}, {"port", 1080}, {"enabled", false}},
                         {{"name", "twice"}, {"server", "first"}, {"port", 1080}},
                         {{"name", "twice"}, {"server", "second"}, {"port", 1080}}}),
            R"([{"type":"socks","tag":"twice","server":"first","server_port":1080,
                       "version":"5","detour":"自动选择（推荐）"}])"}),
    [](const auto& info) { return info.param.name; });

// Addresses of the test's own: the golden files must not follow the build's
// public defaults.
ImplementationSettings testSettings() {
  ImplementationSettings settings;
  settings.connectivityTestUrl = "http://probe.test/generate_204";
  settings.ntpServer = "ntp.tencent.test";
  // Both literal addresses and host names appear, so the golden files show each form of DNS
  // server. They come from ranges and a top-level domain reserved for documentation and testing.
  // Designated initializers must follow the order in which the fields are declared.
  settings.dns = {.dohTencent = "192.0.2.1",
                  .dohAli = "192.0.2.2",
                  .doh360 = "doh.360.test",
                  .dohOnedns = "doh.onedns.test",
                  .udpTencent = "192.0.2.3",
                  .dotDnspod = "dot.dnspod.test",
                  .dotAli = "dot.ali.test"};
  return settings;
}

// One node of each protocol, shaped as the link parsers make them, with a
// nameless node, a repeated name and a node in a region group only by the
// letters "us" of its name.
NodeList goldenNodes() {
  const json records = {
      {{"protocol", "vless"},
       {"name", "香港 01"},
       {"address", "hk.example"},
       {"port", 443},
       {"uuid", "11111111-1111-1111-1111-111111111111"},
       {"rawConfig",
        {{"type", "tcp"},
         {"security", "reality"},
         {"sni", "www.apple.com"},
         {"host", nullptr},
         {"path", nullptr},
         {"fp", "chrome"},
         {"pbk", "PUBKEY"},
         {"sid", "0123"},
         {"flow", "xtls-rprx-vision"},
         {"serviceName", nullptr},
         {"alpn", nullptr}}}},
      {{"protocol", "vmess"},
       {"name", "US 洛杉矶"},
       {"address", "us.example"},
       {"port", 8080},
       {"uuid", "22222222-2222-2222-2222-222222222222"},
       {"rawConfig",
        {{"aid", 0},
         {"scy", "auto"},
         {"net", "ws"},
         {"type", "none"},
         {"host", "cdn.example"},
         {"path", "/ws"},
         {"tls", "tls"},
         {"sni", ""},
         {"alpn", ""},
         {"fp", ""}}}},
      {{"protocol", "trojan"},
       {"name", " 新加坡 狮城 "},
       {"address", "sg.example"},
       {"port", 443},
       {"rawConfig",
        {{"password", "trojan-pass"},
         {"sni", "sg.example"},
         {"type", "grpc"},
         {"host", nullptr},
         {"path", nullptr},
         {"serviceName", "grpc-svc"},
         {"allowInsecure", false}}}},
      {{"protocol", "shadowsocks"},
       {"name", ""},
       {"address", "203.0.113.7"},
       {"port", 8388},
       {"rawConfig",
        {{"method", "aes-256-gcm"},
         {"password", "ss-pass"},
         {"plugin", nullptr},
         {"plugin_opts", nullptr}}}},
      {{"protocol", "hysteria2"},
       {"name", "日本 Tokyo"},
       {"address", "jp.example"},
       {"port", 8443},
       {"rawConfig",
        {{"password", "hy2-pass"},
         {"sni", nullptr},
         {"insecure", true},
         {"obfs", "salamander"},
         {"obfs_password", "obfs-pass"}}}},
      {{"protocol", "anytls"},
       {"name", "香港 01"},
       {"address", "hk2.example"},
       {"port", 443},
       {"rawConfig",
        {{"password", "anytls-pass"},
         {"sni", nullptr},
         {"fp", nullptr},
         {"security", nullptr},
         {"pbk", nullptr},
         {"sid", nullptr},
         {"type", "tcp"},
         {"host", nullptr},
         {"path", nullptr},
         {"serviceName", nullptr},
         {"insecure", false}}}},
      {{"protocol", "vless"},
       {"name", "Australia Sydney"},
       {"address", "au.example"},
       {"port", 443},
       {"uuid", "33333333-3333-3333-3333-333333333333"},
       {"rawConfig",
        {{"type", "ws"},
         {"security", "tls"},
         {"sni", nullptr},
         {"host", "au.example"},
         {"path", "/v"},
         {"fp", nullptr},
         {"pbk", nullptr},
         {"sid", nullptr},
         {"flow", nullptr},
         {"serviceName", nullptr},
         {"alpn", nullptr}}}},
  };
  NodeList nodes;
  for (const json& record : records) nodes.push_back(NodeRecord::fromJson(record));
  return nodes;
}

struct GoldenCase {
  std::string file;
  // Edits the shared starting inputs, so a case states only what differs from them. The
  // std::function wrapper gives the different lambdas one common type.
  std::function<void(SingboxConfigInputs&)> change;
};

// googletest finds this function through the namespace of GoldenCase, so the two must stay
// together. Without it, a case would be shown as the raw bytes of the struct, std::function
// included, instead of its file name.
void PrintTo(const GoldenCase& golden, std::ostream* out) {
  *out << golden.file;
}

class GoldenConfigTest : public ::testing::TestWithParam<GoldenCase> {};

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

// The built document against the golden file `file`, as text.
void expectGolden(const std::string& file, const std::string& document) {
  const std::string path =
      (std::filesystem::path(__FILE__).parent_path() / "golden" / file).string();
  if (g_getenv("UPDATE_GOLDEN") != nullptr) {
    ASSERT_TRUE(g_file_set_contents(path.c_str(), document.data(),
                                    static_cast<gssize>(document.size()), nullptr));
  }
  const std::optional<std::string> golden = test_platform::readFile(path);
  ASSERT_TRUE(golden.has_value()) << "no golden file " << path << " (UPDATE_GOLDEN=1 writes it)";
  if (document != *golden) {
    ADD_FAILURE() << path << " differs (- golden, + built; UPDATE_GOLDEN=1 rewrites it):\n"
                  << ::testing::internal::edit_distance::CreateUnifiedDiff(lines(*golden),
                                                                           lines(document));
  }
}

SingboxConfigInputs goldenInputs(const NodeList& nodes) {
  return {.nodes = nodes,
          .clashApiPort = 12440,
          .mixedPort = 12450,
          .dataDir = "/home/user/.local/share/app.test"};
}

TEST_P(GoldenConfigTest, MatchesTheGoldenDocument) {
  const NodeList nodes = goldenNodes();
  SingboxConfigInputs inputs = goldenInputs(nodes);
  GetParam().change(inputs);
  expectGolden(GetParam().file,
               SingboxConfigBuilder::buildConfigForNodes(inputs, testSettings()) + "\n");
}

// "tun_off.json" is the unchanged starting point, and each other case departs from it in one
// input. Comparing another golden file with that one therefore shows the effect of a single
// setting.
INSTANTIATE_TEST_SUITE_P(
    Documents, GoldenConfigTest,
    ::testing::Values(
        GoldenCase{"tun_off.json", [](SingboxConfigInputs&) {}},
        GoldenCase{"tun_on.json", [](SingboxConfigInputs& in) { in.enableTun = true; }},
        GoldenCase{"region_groups_off.json",
                   [](SingboxConfigInputs& in) { in.showRegionGroups = false; }},
        GoldenCase{"allow_lan.json", [](SingboxConfigInputs& in) { in.allowLan = true; }},
        GoldenCase{"clash_api_secret.json",
                   [](SingboxConfigInputs& in) { in.clashApiSecret = "per-start-secret-test"; }},
        GoldenCase{"custom_rules.json",
                   [](SingboxConfigInputs& in) {
                     // Values are separated by a newline in the first rule and by a comma in the
                     // second. By the rules tested above, the first gives two suffixes sent
                     // direct, the second rejects "ads" and "tracker", the geoip rule gives
                     // nothing, and "proxy" means the selector. The comment field is there because
                     // stored rules may carry keys that have no place in a route rule.
                     in.customRules = json::array({{{"type", "domain_suffix"},
                                                    {"value", "example.cn\nexample.com.cn"},
                                                    {"comment", "domestic"},
                                                    {"outbound", "direct"},
                                                    {"enabled", true}},
                                                   {{"type", "domain_keyword"},
                                                    {"value", "ads, tracker"},
                                                    {"comment", ""},
                                                    {"outbound", "block"},
                                                    {"enabled", true}},
                                                   {{"type", "geoip"},
                                                    {"value", "cn"},
                                                    {"comment", ""},
                                                    {"outbound", "direct"},
                                                    {"enabled", true}},
                                                   {{"type", "process_name"},
                                                    {"value", "telegram"},
                                                    {"comment", ""},
                                                    {"outbound", "proxy"},
                                                    {"enabled", true}}});
                   }},
        GoldenCase{"chain_proxies.json",
                   [](SingboxConfigInputs& in) {
                     // The first detour names a node from goldenNodes, while "Taiwan 01" names
                     // none of them, the case for which the tests above expect the automatic
                     // group. The third entry reuses the name of a node, which those tests expect
                     // to be left out. The second also has empty credentials.
                     in.chainProxies = json::array({{{"name", "落地 SOCKS"},
                                                     {"type", "socks"},
                                                     {"server", "198.51.100.4"},
                                                     {"port", 1080},
                                                     {"username", "chain-user"},
                                                     {"password", "chain-pass"},
                                                     {"detour", "日本 Tokyo"},
                                                     {"enabled", true}},
                                                    {{"name", "落地 HTTP"},
                                                     {"type", "http"},
                                                     {"server", "proxy.example"},
                                                     {"port", 3128},
                                                     {"username", ""},
                                                     {"password", ""},
                                                     {"detour", "Taiwan 01"},
                                                     {"enabled", true}},
                                                    {{"name", "香港 01"},
                                                     {"type", "socks"},
                                                     {"server", "198.51.100.5"},
                                                     {"port", 1080},
                                                     {"username", ""},
                                                     {"password", ""},
                                                     {"detour", "自动选择（推荐）"},
                                                     {"enabled", true}}});
                   }}),
    [](const auto& info) {
      // A parameter name may not contain a dot, so the extension is cut off, and the underscores
      // go too, as googletest advises against them in test names: "clash_api_secret.json" becomes
      // "clashapisecret". File names must stay distinct after this step.
      std::string name = info.param.file.substr(0, info.param.file.find('.'));
      std::erase(name, '_');
      return name;
    });

std::string urlSafeUnpadded(std::string text) {
  text = base64Encode(text);
  for (char& c : text) c = c == '+' ? '-' : c == '/' ? '_' : c;
  text.erase(text.find_last_not_of('=') + 1);
  return text;
}

// A small subscription as a panel serves it, from the links to the whole
// document: the path every node takes, so a change to how records are held
// or how the document is written shows here first. Among the links: every
// protocol, a repeated and a missing name, names that need escaping in JSON,
// VMess values of other types than text, and a line of an unknown scheme.
TEST(GoldenConfigFromLinksTest, MatchesTheGoldenDocument) {
  const std::string uuid = "8c4f2a6e-3b1d-4e5f-9a7c-2d6b8e0f1a3c";
  const std::string links[] = {
      "vless://" + uuid +
          "@[2001:db8::1]:8443?type=grpc&security=reality&sni=a.example&fp=chrome&pbk=Zm9v"
          "&sid=6ba8&serviceName=svc&flow=xtls-rprx-vision&alpn=h2,http/1.1"
          "#%E9%A6%99%E6%B8%AF%2001",
      "vless://" + uuid + "@ws.example:443?type=ws&security=tls&host=cdn.example&path=%2Fws#US+West",
      "vmess://" + base64Encode(json{{"ps", "日本 \"quoted\" \\ tab\t"},
                                     {"add", "vm.example"},
                                     {"port", "8080"},
                                     {"id", uuid},
                                     {"aid", "2"},
                                     {"net", "ws"},
                                     {"host", "cdn.example"},
                                     {"path", "/v"},
                                     {"tls", "tls"},
                                     {"sni", ""}}
                                    .dump()),
      "vmess://" + base64Encode(json{{"ps", "Taipei h1"},
                                     {"add", "t.example"},
                                     {"port", 80},
                                     {"id", uuid},
                                     {"net", "tcp"},
                                     {"type", "http"},
                                     {"host", {"a.example", "b.example"}},
                                     {"path", "/x"},
                                     {"tls", 1}}
                                    .dump()),
      "trojan://p%40ss@trojan.example:443?type=grpc&serviceName=tj&sni=sni.example"
      "&allowInsecure=1#%F0%9F%87%AF%F0%9F%87%B5%20JP%01%7F",
      "ss://" + urlSafeUnpadded("aes-128-gcm:pw") +
          "@ss.example:8443/?plugin=obfs-local%3Bobfs%3Dhttp#Singapore%20SS",
      "ss://" + base64Encode("chacha20-ietf-poly1305:pw@203.0.113.7:8388"),
      "socks5://user:pw@h.example:1080#skipped",
      "hy2://pw@hy.example:8443/?sni=s.example&obfs=salamander&obfs-password=o%2Bp&insecure=1"
      "#HK%20HY2",
      "anytls://pw@any.example:443/?fp=firefox&security=reality&pbk=k&type=ws&path=%2Fa"
      "&host=h.example#US+West",
  };
  std::string text;
  for (const std::string& link : links) text += link + "\r\n";
  const NodeList nodes = SingboxSubscription::parseNodesFromSubscriptionText(base64Encode(text));
  SingboxConfigInputs inputs = goldenInputs(nodes);
  inputs.enableTun = true;
  expectGolden("from_links.json",
               SingboxConfigBuilder::buildConfigForNodes(inputs, testSettings()) + "\n");
}

TEST(ConfigAssemblyTest, NodeOfAnUnknownProtocolIsLeftOutEverywhere) {
  const NodeList nodes = {
      NodeRecord::fromJson({{"protocol", "wireguard"},
                            {"name", "HK wg"},
                            {"address", "w.example"},
                            {"port", 51820}}),
      NodeRecord::fromJson(
          {{"protocol", "trojan"}, {"name", "HK 1"}, {"address", "t.example"}, {"port", 443}})};
  const ordered_json document =
      SingboxConfigBuilder::_buildSingboxConfigForNodes({.nodes = nodes}, testSettings());
  const std::string text = document.dump();
  EXPECT_EQ(text.find("HK wg"), std::string::npos) << text;
  EXPECT_EQ(document["outbounds"][0]["outbounds"],
            ordered_json({"自动选择（推荐）", "香港优选", "HK 1"}));
}

}  // namespace
}  // namespace app
