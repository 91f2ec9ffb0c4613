// The whole configuration document around the node outbounds.
#include "app/services/singbox/singbox_config_builder.h"

#include <glib.h>

#include <algorithm>
#include <iterator>
#include <limits>

#include "app/config/config.h"
#include "app/models/json_read.h"
#include "app/models/text_trim.h"
#include "app/runtime/main_loop.h"
#include "app/services/log/app_logger.h"
#include "app/services/singbox/json_text_writer.h"

namespace app {
namespace {

using Json = nlohmann::json;
using Ordered = nlohmann::ordered_json;

constexpr std::string_view kDnsLocal = "dns-local";
constexpr std::string_view kDnsResolver = "dns-resolver";
constexpr std::string_view kFakeIpRange = "198.18.0.0/15";

void writeUrltestGroup(JsonTextWriter& out, std::string_view tag,
                       const std::vector<std::string>& members, const std::string& testUrl,
                       bool interruptExistingConnections) {
  out.beginObject();
  out.member("type", "urltest");
  out.member("tag", tag);
  out.member("outbounds", members);
  out.member("url", testUrl);
  out.member("interval", "10m");
  out.member("tolerance", 150);
  out.member("idle_timeout", "30m");
  out.member("interrupt_exist_connections", interruptExistingConnections);
  out.endObject();
}

// The names listed must be tags of servers that dnsSection adds.
Ordered dnsGroup(std::string_view tag, std::initializer_list<std::string_view> servers) {
  Ordered members = Ordered::array();
  for (std::string_view server : servers) members.push_back(server);
  return {{"type", "group"}, {"tag", tag}, {"servers", std::move(members)}};
}

// Servers given by name are resolved by the group of those given by address.
Ordered dnsServer(std::string_view type, std::string_view tag, const std::string& server,
                  bool byName) {
  Ordered entry = {{"type", type}, {"tag", tag}, {"server", server}};
  if (byName) entry["domain_resolver"] = kDnsResolver;
  return entry;
}

// Rules are tried in order and the first match wins. Without TUN both the single rule and the
// final server lead to dns-local; with TUN a fake-address server and its rule are added.
Ordered dnsSection(const DnsServerSettings& dns, bool enableTun) {
  Ordered servers = Ordered::array();
  servers.push_back(
      dnsGroup(kDnsLocal, {"dns-udp-ten", "dns-udp-ali", "dns-doh-ten", "dns-doh-ali",
                           "dns-doh-360", "dns-doh-one", "dns-dot-ten", "dns-dot-ali"}));
  // These four are exactly the servers that dnsServer gets with byName false. A server that itself
  // needs its name resolved must stay out of this group, or resolving would depend on itself.
  servers.push_back(
      dnsGroup(kDnsResolver, {"dns-doh-ten", "dns-doh-ali", "dns-udp-ten", "dns-udp-ali"}));
  servers.push_back(dnsServer("https", "dns-doh-ten", dns.dohTencent, false));
  servers.push_back(dnsServer("https", "dns-doh-ali", dns.dohAli, false));
  servers.push_back(dnsServer("https", "dns-doh-360", dns.doh360, true));
  servers.push_back(dnsServer("https", "dns-doh-one", dns.dohOnedns, true));
  // The dohAli setting feeds both this server and dns-doh-ali, so a change to it moves both.
  servers.push_back(dnsServer("udp", "dns-udp-ali", dns.dohAli, false));
  servers.push_back(dnsServer("udp", "dns-udp-ten", dns.udpTencent, false));
  servers.push_back(dnsServer("tls", "dns-dot-ten", dns.dotDnspod, true));
  servers.push_back(dnsServer("tls", "dns-dot-ali", dns.dotAli, true));
  Ordered rules = Ordered::array({{{"rule_set", "geosite-cn"}, {"server", kDnsLocal}}});
  if (enableTun) {
    servers.push_back({{"type", "fakeip"}, {"tag", "dns-fakeip"}, {"inet4_range", kFakeIpRange}});
    // Placed after the geosite-cn rule, so names in that set still get real addresses and only the
    // remaining A queries get fake ones.
    rules.push_back({{"query_type", {"A"}}, {"server", "dns-fakeip"}});
  }
  return {{"servers", std::move(servers)},
          {"rules", std::move(rules)},
          {"final", kDnsLocal},
          {"strategy", "ipv4_only"}};
}

// The mixed inbound, which takes HTTP and SOCKS on one port, is present with or without TUN; the
// rule-set download relies on such a local proxy port. Sniffing is off on the TUN inbound because
// routeSection adds a sniff action as its first rule.
Ordered inboundsSection(const SingboxConfigInputs& inputs) {
  Ordered inbounds = Ordered::array();
  if (inputs.enableTun) {
    inbounds.push_back({{"type", "tun"},
                        {"tag", "tun-in"},
                        {"address", {"172.19.0.1/30"}},
                        {"auto_route", true},
                        {"mtu", 9000},
                        {"strict_route", false},
                        {"stack", "mixed"},
                        {"sniff", false},
                        {"sniff_override_destination", false}});
  }
  inbounds.push_back({{"type", "mixed"},
                      {"tag", "mixed-in"},
                      {"listen", inputs.allowLan ? "0.0.0.0" : "127.0.0.1"},
                      {"listen_port", inputs.mixedPort}});
  return inbounds;
}

// The control API stays on the loopback address even when allowLan opens the mixed inbound. An
// empty secret is left out, which matches the client side: it then sends no Authorization header.
Ordered experimentalSection(const SingboxConfigInputs& inputs) {
  Ordered clashApi = {{"external_controller", "127.0.0.1:" + std::to_string(inputs.clashApiPort)}};
  if (!inputs.clashApiSecret.empty()) clashApi["secret"] = inputs.clashApiSecret;
  return {{"cache_file", {{"enabled", true}, {"path", inputs.dataDir + "/cache.db"}}},
          {"clash_api", std::move(clashApi)}};
}

// The first matching rule that names an outbound decides, so the order is the policy: private
// addresses go direct, then the user's own rules, then global mode, then the two China rule sets.
// In global mode a name in geosite-cn therefore goes to the selector, unless a user rule has
// claimed it first.
Ordered routeSection(const SingboxConfigInputs& inputs) {
  Ordered rules = Ordered::array();
  if (inputs.enableTun) {
    // Sniffing must come before the next rule, which matches on the protocol that sniffing finds.
    rules.push_back({{"action", "sniff"}});
    rules.push_back({{"protocol", "dns"}, {"action", "hijack-dns"}});
    rules.push_back({{"ip_cidr", {kFakeIpRange}}, {"outbound", kSelectorTag}});
  }
  rules.push_back({{"ip_is_private", true}, {"outbound", kDirectTag}});
  for (Ordered& rule : SingboxConfigBuilder::_buildCustomRouteRules(inputs.customRules)) {
    rules.push_back(std::move(rule));
  }
  rules.push_back({{"clash_mode", "global"}, {"outbound", kSelectorTag}});
  rules.push_back({{"rule_set", "geosite-cn"}, {"outbound", kDirectTag}});
  rules.push_back({{"rule_set", "geoip-cn"}, {"outbound", kDirectTag}});

  Ordered route = {{"final", kSelectorTag}};
  // With TUN taking over the system's routes, the core's own connections must leave by the real
  // network interface, or they would run back into the tunnel.
  if (inputs.enableTun) route["auto_detect_interface"] = true;
  route["default_domain_resolver"] = kDnsLocal;
  route["rules"] = std::move(rules);
  // Two objects in braces become a JSON array. Their tags are the names that the route rules above
  // and the DNS rule refer to.
  route["rule_set"] = {
      SingboxConfigBuilder::_ruleSetEntry("geoip-cn", "geoip-cn.srs", inputs.dataDir),
      SingboxConfigBuilder::_ruleSetEntry("geosite-cn", "geosite-cn.srs", inputs.dataDir)};
  return route;
}

// Only a JSON false disables an entry. A missing member, null or the text "false" leaves it
// enabled.
bool isDisabled(const Json& map) {
  const Json* enabled = memberOf(map, "enabled");
  return enabled && enabled->is_boolean() && !enabled->get<bool>();
}

std::string trimmedText(const Json& map, std::string_view key) {
  return std::string(trimmed(textOf(map, key)));
}

// The entries of a rule's value: split at line feeds and commas, trimmed,
// blanks dropped.
std::vector<std::string> ruleEntries(std::string_view value) {
  std::vector<std::string> entries;
  std::size_t start = 0;
  // The text "a, ,b" has 5 characters: the entry at 0 is "a", the one at 2 is blank and dropped,
  // the one at 4 is "b", and then start becomes 6 and the loop ends. When no separator is left,
  // min turns npos into the end of the text.
  while (start <= value.size()) {
    const std::size_t end = std::min(value.find_first_of("\n,", start), value.size());
    const std::string_view entry = trimmed(value.substr(start, end - start));
    if (!entry.empty()) entries.emplace_back(entry);
    start = end + 1;
  }
  return entries;
}

// A kind that passes is used unchanged as the key of the route rule, so this list must hold exact
// field names of the core. The comparison is case-sensitive: "Domain" is refused.
bool isRuleKind(std::string_view type) {
  static constexpr std::string_view kinds[] = {"domain",  "domain_suffix", "domain_keyword",
                                               "ip_cidr", "process_name",  "package_name"};
  return std::find(std::begin(kinds), std::end(kinds), type) != std::end(kinds);
}

}  // namespace

// The patterns are compiled once, on the first call, and shared afterwards. A group's name doubles
// as its outbound tag, and the order of the rows is the order in which the groups appear in the
// selector.
const std::vector<RegionGroupPattern>& SingboxConfigBuilder::regionGroupPatterns() {
  static const std::vector<RegionGroupPattern> groups = [] {
    const std::pair<const char*, const char*> rows[] = {
        {"香港优选", "(港|HK|Hong)"},
        {"台湾优选", "(台|TW|Tai)"},
        {"日本优选", "(日本|川日|东京|大阪|泉日|埼玉|沪日|深日|JP|Japan)"},
        {"美国优选",
         "(美|波特兰|达拉斯|俄勒冈|凤凰城|费利蒙|硅谷|拉斯维加斯|洛杉矶|圣何塞|圣克拉拉|西雅图|"
         "芝加哥|US|"
         "United States)"},
        {"新加坡优选", "(新加坡|坡|獅城|狮城|SG|Singapore)"},
    };
    std::vector<RegionGroupPattern> compiled;
    for (const auto& [name, pattern] : rows) {
      // The patterns are fixed and valid: a failure here is a programming error.
      compiled.push_back(
          {name, pattern, Utf8Regex::compile(pattern, Utf8Regex::Case::insensitive).value()});
    }
    return compiled;
  }();
  return groups;
}

nlohmann::ordered_json SingboxConfigBuilder::_ruleSetEntry(std::string_view tag,
                                                           std::string_view fileName,
                                                           std::string_view dataDir) {
  return {{"tag", tag},
          {"type", "local"},
          {"format", "binary"},
          {"path", std::string(dataDir) + "/" + std::string(fileName)}};
}

// Turns each stored rule into one route rule and keeps their order, which matters because the
// first match wins. Type domain_suffix with value "a.com, b.com" and outbound "direct" becomes
// domain_suffix ["a.com", "b.com"] with the direct outbound. Disabled rules, unknown kinds and
// rules without entries are left out.
std::vector<nlohmann::ordered_json> SingboxConfigBuilder::_buildCustomRouteRules(
    const nlohmann::json& customRules) {
  std::vector<Ordered> rules;
  for (const Json& rule : listOfObjects(customRules)) {
    if (isDisabled(rule)) continue;
    const std::string type = trimmedText(rule, "type");
    if (!isRuleKind(type)) continue;
    std::vector<std::string> entries = ruleEntries(textOf(rule, "value"));
    if (entries.empty()) continue;
    Ordered routeRule = {{type, std::move(entries)}};
    const Json* outboundMember = memberOf(rule, "outbound");
    const std::string outbound = outboundMember ? textOf(*outboundMember) : "proxy";
    // Blocking is expressed as a reject action, not as an outbound. A missing outbound counts as
    // "proxy", and any text other than "block" or "direct" also ends at the selector.
    if (outbound == "block") {
      routeRule["action"] = "reject";
    } else {
      routeRule["outbound"] = outbound == "direct" ? kDirectTag : kSelectorTag;
    }
    rules.push_back(std::move(routeRule));
  }
  return rules;
}

// takenTags has two uses: names a chain proxy may not take, and outbounds it may use as its
// detour. Entries are handled in order, so the first of two with the same name is kept.
ChainProxyOutbounds SingboxConfigBuilder::_buildChainProxyOutbounds(
    const nlohmann::json& chainProxies, const std::unordered_set<std::string_view>& takenTags) {
  // Besides the groups and nodes, no chain proxy may take the name of one of
  // the document's own outbounds: two outbounds of one tag stop the core.
  static const std::unordered_set<std::string_view> fixedTags{kSelectorTag, kDirectTag, kBlockTag};
  ChainProxyOutbounds chain;
  std::unordered_set<std::string> names;
  for (const Json& proxy : listOfObjects(chainProxies)) {
    if (isDisabled(proxy)) continue;
    const std::string name = trimmedText(proxy, "name");
    const std::string server = trimmedText(proxy, "server");
    const std::int64_t port = _asInt(proxy, "port").value_or(0);
    // A missing port reads as 0 and is refused here together with anything above 65535.
    if (name.empty() || server.empty() || port < 1 || port > 65535) continue;
    if (names.contains(name) || takenTags.contains(name) || fixedTags.contains(name)) continue;
    const Json* typeMember = memberOf(proxy, "type");
    // "HTTP" in any letter case gives an HTTP proxy; every other type, or none, gives SOCKS
    // version 5.
    const bool http = typeMember && g_ascii_strcasecmp(textOf(*typeMember).c_str(), "http") == 0;
    std::string detour = trimmedText(proxy, "detour");
    // The detour is the outbound through which this proxy is reached. Names of other chain proxies
    // are not in takenTags, so such a detour falls back to the automatic group, and chain proxies
    // cannot form a loop among themselves.
    if (!takenTags.contains(detour)) detour = kAutoGroupTag;

    Ordered outbound = {{"type", http ? "http" : "socks"},
                        {"tag", name},
                        {"server", server},
                        {"server_port", port}};
    if (!http) outbound["version"] = "5";
    if (const std::string username = textOf(proxy, "username"); !username.empty()) {
      outbound["username"] = username;
    }
    if (const std::string password = textOf(proxy, "password"); !password.empty()) {
      outbound["password"] = password;
    }
    outbound["detour"] = detour;
    names.insert(name);
    chain.outbounds.push_back(std::move(outbound));
    chain.tags.push_back(name);
  }
  return chain;
}

SingboxConfigDocument::SingboxConfigDocument(const SingboxConfigInputs& inputs,
                                             const ImplementationSettings& settings)
    : inputs_(inputs), settings_(settings) {
  // About what one outbound and its tag in the groups take, so the text is
  // not copied again and again as it grows.
  text_.reserve(inputs.nodes.size() * 900 + 16 * 1024);
}

bool SingboxConfigDocument::step(std::size_t nodes) {
  switch (phase_) {
    case Phase::tags:
      collectTags();
      phase_ = inputs_.showRegionGroups ? Phase::regions : Phase::groups;
      break;
    case Phase::regions:
      matchRegions(nodes);
      break;
    case Phase::groups:
      writeGroups();
      phase_ = Phase::nodes;
      break;
    case Phase::nodes:
      writeNodes(nodes);
      break;
    case Phase::tail:
      writeTail();
      phase_ = Phase::done;
      break;
    case Phase::done:
      break;
  }
  return phase_ == Phase::done;
}

void SingboxConfigDocument::collectTags() {
  allTags_ = SingboxConfigBuilder::nodeTags(inputs_.nodes);
  kept_.reserve(allTags_.size());
  tags_.reserve(allTags_.size());
  for (std::size_t i = 0; i < inputs_.nodes.size(); ++i) {
    if (inputs_.nodes[i].protocol() == NodeProtocol::none) {
      appLogger.warning("[SingboxService] node of an unknown protocol left out: " + allTags_[i]);
      continue;
    }
    kept_.push_back(i);
    tags_.push_back(allTags_[i]);
  }
  regionMembers_.resize(SingboxConfigBuilder::regionGroupPatterns().size());
}

void SingboxConfigDocument::matchRegions(std::size_t count) {
  const std::vector<RegionGroupPattern>& groups = SingboxConfigBuilder::regionGroupPatterns();
  const std::size_t end = std::min(tags_.size(), next_ + count);
  for (; next_ < end; ++next_) {
    for (std::size_t g = 0; g < groups.size(); ++g) {
      if (groups[g].matches(tags_[next_])) regionMembers_[g].push_back(tags_[next_]);
    }
  }
  if (next_ == tags_.size()) {
    next_ = 0;
    phase_ = Phase::groups;
  }
}

void SingboxConfigDocument::writeGroups() {
  const std::string& testUrl = settings_.connectivityTestUrl;
  const std::vector<RegionGroupPattern>& groups = SingboxConfigBuilder::regionGroupPatterns();
  std::vector<std::string> regionNames;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (!regionMembers_[g].empty()) regionNames.push_back(groups[g].name);
  }
  std::unordered_set<std::string_view> takenTags{kAutoGroupTag};
  takenTags.reserve(tags_.size() + regionNames.size() + 1);
  takenTags.insert(regionNames.begin(), regionNames.end());
  takenTags.insert(tags_.begin(), tags_.end());
  const ChainProxyOutbounds chain =
      SingboxConfigBuilder::_buildChainProxyOutbounds(inputs_.chainProxies, takenTags);

  JsonTextWriter& out = out_;
  out.beginObject();
  out.member("log", Ordered{{"level", "warn"}});
  out.member("ntp", Ordered{{"enabled", true},
                            {"server", settings_.ntpServer},
                            {"server_port", 123},
                            {"interval", "30m"}});
  out.member("experimental", experimentalSection(inputs_));
  out.member("dns", dnsSection(settings_.dns, inputs_.enableTun));
  out.member("inbounds", inboundsSection(inputs_));
  out.key("outbounds");
  out.beginArray();

  out.beginObject();
  out.member("type", "selector");
  out.member("tag", kSelectorTag);
  out.key("outbounds");
  out.beginArray();
  out.text(kAutoGroupTag);
  using Tags = std::vector<std::string>;
  for (const Tags* list : std::initializer_list<const Tags*>{&chain.tags, &regionNames, &tags_}) {
    for (const std::string& tag : *list) out.text(tag);
  }
  out.endArray();
  out.member("interrupt_exist_connections", true);
  out.endObject();

  writeUrltestGroup(out, kAutoGroupTag, tags_, testUrl, true);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (!regionMembers_[g].empty()) {
      writeUrltestGroup(out, groups[g].name, regionMembers_[g], testUrl, false);
    }
  }
  for (const Ordered& proxy : chain.outbounds) out.value(proxy);
}

void SingboxConfigDocument::writeNodes(std::size_t count) {
  const std::size_t end = std::min(kept_.size(), next_ + count);
  for (; next_ < end; ++next_) {
    const std::size_t node = kept_[next_];
    SingboxConfigBuilder::writeOutboundFromNode(out_, inputs_.nodes[node], allTags_[node]);
  }
  if (next_ == kept_.size()) phase_ = Phase::tail;
}

void SingboxConfigDocument::writeTail() {
  JsonTextWriter& out = out_;
  out.value(Ordered{{"type", "direct"}, {"tag", kDirectTag}});
  out.value(Ordered{{"type", "block"}, {"tag", kBlockTag}});
  out.endArray();
  out.member("route", routeSection(inputs_));
  out.endObject();
}

nlohmann::ordered_json SingboxConfigBuilder::_buildSingboxConfigForNodes(
    const SingboxConfigInputs& inputs, const ImplementationSettings& settings) {
  return Ordered::parse(buildConfigForNodes(inputs, settings));
}

std::string SingboxConfigBuilder::buildConfigForNodes(const SingboxConfigInputs& inputs,
                                                      const ImplementationSettings& settings) {
  SingboxConfigDocument document(inputs, settings);
  while (!document.step(std::numeric_limits<std::size_t>::max())) {
  }
  return document.take();
}

Task<std::string> SingboxConfigBuilder::buildConfigForNodesInSteps(
    SharedNodeList nodes, SingboxConfigInputs inputs, ImplementationSettings settings) {
  SingboxConfigDocument document(inputs, settings);
  while (!document.step()) co_await nextIteration();
  co_return document.take();
}

// Only the exact text "false" hides the groups; any other value, such as "0", shows them.
bool showRegionGroupsFromConfig() {
  return config("show_region_groups") != "false";
}

}  // namespace app
