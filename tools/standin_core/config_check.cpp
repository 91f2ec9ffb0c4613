/*
 * Reads a JSON file and turns it into a CoreConfig, or throws a CoreError for the first problem
 * met. loadCoreConfig reads and parses, then hands the document to a DocumentChecker that lives
 * for one check() call. The section checks share sets of tags: outbounds, rule sets and DNS
 * servers fill them as they are read, and later sections look names up in them, so the order of
 * calls in check() matters. Inbounds, outbounds and the experimental section write to the result;
 * the other checks only accept or refuse.
 */
#include "tools/standin_core/config_check.h"

#include <gio/gio.h>

#include <algorithm>
#include <array>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string_view>

#include "tools/standin_core/outbound_kinds.h"

namespace standin_core {

namespace {

using nlohmann::json;

// Keys allowed at the top level. A name listed here merely passes the unknown-field test: log,
// ntp, certificate, endpoints and services are accepted with whatever they hold. Keep the count
// equal to the list, since a larger one would leave empty names at the end that match an empty
// key.
constexpr std::array<std::string_view, 10> kSections{
    "log",      "dns",       "ntp",   "certificate",  "endpoints",
    "inbounds", "outbounds", "route", "experimental", "services"};
// A rule that gives no action counts as "route", the one action here whose target outbound is
// required and looked up.
constexpr std::array<std::string_view, 7> kRouteActions{
    "route", "route-options", "reject", "hijack-dns", "sniff", "resolve", "bypass"};
constexpr std::array<std::string_view, 4> kDnsRuleActions{"route", "route-options", "reject",
                                                          "predefined"};
// DNS server types that name a remote "server".
constexpr std::array<std::string_view, 6> kRemoteDnsTypes{"tcp",  "udp",   "tls",
                                                          "quic", "https", "h3"};
// These types are accepted without a "server" text. Their "servers" and "domain_resolver"
// references are still checked, as for the remote types.
constexpr std::array<std::string_view, 9> kOtherDnsTypes{
    "local", "hosts", "dhcp", "fakeip", "tailscale", "resolved", "group", "legacy", "predefined"};

template <std::size_t N>
bool isOneOf(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::string_view n : names) {
    if (n == name) return true;
  }
  return false;
}

std::string inQuotes(const std::string& text) {
  return "\"" + text + "\"";
}

// Walks the document once, section by section. Shape errors are reported as
// the decoder reports them; dangling references as the service set-up does;
// missing files as the start does.
class DocumentChecker {
 public:
  // The document is held by reference and must outlive the checker. The path serves only as text
  // in decode errors.
  DocumentChecker(std::string path, const json& document)
      : path_(std::move(path)), document_(document) {}

  CoreConfig check() {
    // Must come first: items() would walk an array too, with its indices as keys, and report "0"
    // as an unknown field.
    if (!document_.is_object()) decodeError("", "the document is not a JSON object");
    for (const auto& [key, value] : document_.items()) {
      if (!isOneOf(kSections, key)) decodeError("", "unknown field " + inQuotes(key));
    }
    CoreConfig config;
    // Order matters from here on. DNS rules name rule sets, and the route names outbounds, DNS
    // servers and rule sets, so each of those must be collected before it is looked up. The files
    // come last, so that a shape or reference error anywhere is reported ahead of a missing file.
    checkInbounds(config);
    checkOutbounds(config);
    checkRuleSets();
    checkDns();
    checkRoute();
    checkExperimental(config);
    checkRuleSetFiles();
    return config;
  }

 private:
  // Callers rely on this not returning: they dereference pointers and iterators right after the
  // check that calls it. With path "a.json", where "inbounds[0]" and problem "missing type" the
  // message is "decode config at a.json: inbounds[0]: missing type"; an empty where drops the
  // middle part.
  [[noreturn]] void decodeError(const std::string& where, const std::string& problem) const {
    throw CoreError("decode config at " + path_ + ": " + (where.empty() ? "" : where + ": ") +
                    problem);
  }
  [[noreturn]] static void createError(const std::string& message) {
    throw CoreError("create service: " + message);
  }

  // Hands back the same reference, not a copy, so addresses taken from it stay valid as long as
  // the document does.
  const json& objectAt(const json& value, const std::string& where) const {
    if (!value.is_object()) decodeError(where, "not an object");
    return value;
  }
  // The list under `key`, or nullptr when the key is absent.
  const json* listAt(const json& object, const char* key, const std::string& where) const {
    // Only a missing key counts as absent. A key present with the value null fails the type test,
    // here and in the other readers below.
    const auto it = object.find(key);
    if (it == object.end()) return nullptr;
    if (!it->is_array()) decodeError(where + "." + key, "not a list");
    return &*it;
  }
  // An empty text is returned as a present value, so callers that treat "" as unset have to test
  // for it themselves.
  std::optional<std::string> optionalText(const json& object, const char* key,
                                          const std::string& where) const {
    const auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    if (!it->is_string()) decodeError(where + "." + key, "not a string");
    return it->get<std::string>();
  }
  // An empty text is refused like a missing one, so tags and types read through here are never
  // empty.
  std::string requiredText(const json& object, const char* key, const std::string& where) const {
    const std::optional<std::string> value = optionalText(object, key, where);
    if (!value || value->empty()) decodeError(where, std::string("missing ") + key);
    return *value;
  }
  int requiredPort(const json& object, const char* key, const std::string& where) const {
    const auto it = object.find(key);
    if (it == object.end()) decodeError(where, std::string("missing ") + key);
    // The range is tested on the wide value, before narrowing to int: 4294967297 could otherwise
    // wrap to 1 and pass. A fractional number such as 80.0 is not an integer to the parser and is
    // refused.
    if (!it->is_number_integer() || it->get<long long>() < 1 || it->get<long long>() > 65535) {
      decodeError(where + "." + key, "not a port (1-65535)");
    }
    return it->get<int>();
  }
  // A tag or a list of tags under `key`; empty when the key is absent.
  std::vector<std::string> tagsAt(const json& object, const char* key,
                                  const std::string& where) const {
    // A lone text "a" becomes the list {"a"}. An empty list and an absent key give the same empty
    // result, so callers can't tell them apart.
    const auto it = object.find(key);
    if (it == object.end()) return {};
    if (it->is_string()) return {it->get<std::string>()};
    if (!it->is_array()) decodeError(where + "." + key, "not a string or a list");
    std::vector<std::string> tags;
    for (const json& tag : *it) {
      if (!tag.is_string()) decodeError(where + "." + key, "not a list of strings");
      tags.push_back(tag.get<std::string>());
    }
    return tags;
  }
  // A DNS server named by a text or by an object's "server".
  std::optional<std::string> resolverAt(const json& object, const char* key,
                                        const std::string& where) const {
    // In the object form "server" is required, so {} is an error while an absent key is not. The
    // last line needs no return because decodeError throws.
    const auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    if (it->is_object()) return requiredText(*it, "server", where + "." + key);
    decodeError(where + "." + key, "not a string or an object");
  }

  // Accepts any number of tun inbounds but exactly one mixed inbound, whose address goes into the
  // result.
  void checkInbounds(CoreConfig& config) const {
    const json* inbounds = listAt(document_, "inbounds", "");
    if (inbounds == nullptr) decodeError("", "missing inbounds");
    std::set<std::string> tags;
    bool hasMixed = false;
    for (std::size_t i = 0; i < inbounds->size(); ++i) {
      const std::string where = "inbounds[" + std::to_string(i) + "]";
      const json& inbound = objectAt((*inbounds)[i], where);
      const std::string type = requiredText(inbound, "type", where);
      // Tags are optional on inbounds, and those without one, or with an empty one, take no part
      // in the duplicate test. The set is local because no other section refers to inbounds.
      if (const auto tag = optionalText(inbound, "tag", where); tag && !tag->empty()) {
        if (!tags.insert(*tag).second) createError("duplicate inbound tag: " + *tag);
      }
      if (type == "tun") {
        config.hasTun = true;
      } else if (type == "mixed") {
        // CoreConfig has room for a single mixed address; a second inbound would silently
        // overwrite the first.
        if (hasMixed) decodeError(where, "only one mixed inbound is supported");
        hasMixed = true;
        config.mixedInbound.host = requiredText(inbound, "listen", where);
        // Host names such as "localhost" are refused, which keeps the promise that
        // ListenAddress::host is an IP literal. ListenAddress::text() depends on it.
        if (!g_hostname_is_ip_address(config.mixedInbound.host.c_str())) {
          decodeError(where + ".listen", "not an IP address: " + config.mixedInbound.host);
        }
        config.mixedInbound.port = requiredPort(inbound, "listen_port", where);
      } else {
        decodeError(where, "unsupported inbound type: " + type);
      }
    }
    if (!hasMixed) decodeError("inbounds", "no mixed inbound");
  }

  // Works in two passes: the first reads each outbound and collects its tag, the second resolves
  // members, defaults and detours.
  void checkOutbounds(CoreConfig& config) {
    const json* outbounds = listAt(document_, "outbounds", "");
    if (outbounds == nullptr) return;
    // Both lists run parallel to config.outbounds, index for index, so each pass of the loop below
    // must push exactly once to all three. They keep what the second pass needs but Outbound
    // doesn't store.
    std::vector<std::string> wheres;
    std::vector<std::string> detours;
    for (std::size_t i = 0; i < outbounds->size(); ++i) {
      const std::string where = "outbounds[" + std::to_string(i) + "]";
      const json& object = objectAt((*outbounds)[i], where);
      Outbound outbound;
      outbound.type = requiredText(object, "type", where);
      outbound.tag = requiredText(object, "tag", where);
      const OutboundKind* kind = findOutboundKind(outbound.type);
      if (kind == nullptr) decodeError(where, "unknown outbound type: " + outbound.type);
      if (kind->needsServer) {
        requiredText(object, "server", where);
        requiredPort(object, "server_port", where);
      }
      // Members are read for groups alone, and a group without any is refused here. GroupsState
      // takes the first member without testing for an empty list, and tells groups from other
      // outbounds by whether they have members.
      if (kind->isGroup) {
        outbound.members = tagsAt(object, "outbounds", where);
        if (outbound.members.empty()) decodeError(where, "missing outbounds");
        outbound.defaultMember = optionalText(object, "default", where).value_or("");
      }
      if (!outboundTags_.insert(outbound.tag).second) {
        createError("duplicate outbound tag: " + outbound.tag);
      }
      detours.push_back(optionalText(object, "detour", where).value_or(""));
      // Label for errors of the second pass, for example: initialize outbound[0] (selector
      // "proxy"). It has to be built before the outbound is moved away below.
      wheres.push_back("initialize outbound[" + std::to_string(i) + "] (" + outbound.type + " " +
                       inQuotes(outbound.tag) + ")");
      config.outbounds.push_back(std::move(outbound));
    }
    // References may point forward, so they are checked once every tag is known.
    for (std::size_t i = 0; i < config.outbounds.size(); ++i) {
      const Outbound& outbound = config.outbounds[i];
      for (const std::string& member : outbound.members) {
        if (!outboundTags_.contains(member)) {
          createError(wheres[i] + ": outbound not found: " + member);
        }
      }
      // The default has to be one of the group's own members; being a known outbound elsewhere in
      // the document is not enough. An empty default means none was set and is skipped.
      if (!outbound.defaultMember.empty() &&
          std::find(outbound.members.begin(), outbound.members.end(), outbound.defaultMember) ==
              outbound.members.end()) {
        createError(wheres[i] + ": default outbound not found: " + outbound.defaultMember);
      }
      // An outbound that names itself as its detour gets the same error as one naming an unknown
      // tag.
      if (!detours[i].empty() &&
          (detours[i] == outbound.tag || !outboundTags_.contains(detours[i]))) {
        createError(wheres[i] + ": detour outbound not found: " + detours[i]);
      }
    }
  }

  // Collects the rule-set tags from the route section. It runs apart from checkRoute because DNS
  // rules, checked in between, refer to them as well.
  void checkRuleSets() {
    const json* route = routeSection();
    const json* ruleSets = route ? listAt(*route, "rule_set", "route") : nullptr;
    if (ruleSets == nullptr) return;
    for (std::size_t i = 0; i < ruleSets->size(); ++i) {
      const std::string where = "route.rule_set[" + std::to_string(i) + "]";
      const json& ruleSet = objectAt((*ruleSets)[i], where);
      const std::string tag = requiredText(ruleSet, "tag", where);
      const std::string type = requiredText(ruleSet, "type", where);
      // Local and remote sets are stored in a file format and must name it; an inline set carries
      // its rules in the document and needs no format.
      if (type == "local" || type == "remote") {
        const std::string format = requiredText(ruleSet, "format", where);
        if (format != "binary" && format != "source") {
          decodeError(where + ".format", "unknown rule-set format: " + format);
        }
        if (type == "local") {
          // The path is only noted here. Looking for the file now would report a missing file
          // before errors in later sections.
          localRuleSetFiles_.emplace_back(tag, requiredText(ruleSet, "path", where));
        } else {
          requiredText(ruleSet, "url", where);
        }
      } else if (type == "inline") {
        if (listAt(ruleSet, "rules", where) == nullptr) decodeError(where, "missing rules");
      } else {
        decodeError(where, "unknown rule-set type: " + type);
      }
      if (!ruleSetTags_.insert(tag).second) createError("duplicate rule-set tag: " + tag);
    }
  }

  // A rule without "rule_set" yields an empty list and passes. ruleSetTags_ must be complete
  // before the first call.
  void checkRuleSetReferences(const json& rule, const std::string& where) const {
    for (const std::string& tag : tagsAt(rule, "rule_set", where)) {
      if (!ruleSetTags_.contains(tag)) createError(where + ": rule-set not found: " + tag);
    }
  }

  void checkDns() {
    const auto it = document_.find("dns");
    if (it == document_.end()) return;
    const json& dns = objectAt(*it, "dns");
    const json* servers = listAt(dns, "servers", "dns");
    // Each server's label and its place in the document, kept for a second pass so that a server
    // may refer to one listed after it. The pointers stay valid because the document is not
    // changed during the check.
    std::vector<std::pair<std::string, const json*>> named;
    if (servers != nullptr) {
      for (std::size_t i = 0; i < servers->size(); ++i) {
        const std::string where = "dns.servers[" + std::to_string(i) + "]";
        const json& server = objectAt((*servers)[i], where);
        const std::string type = requiredText(server, "type", where);
        const std::string tag = requiredText(server, "tag", where);
        // Only the remote types must say which server they reach; a type found in neither list is
        // refused.
        if (isOneOf(kRemoteDnsTypes, type)) {
          requiredText(server, "server", where);
        } else if (!isOneOf(kOtherDnsTypes, type)) {
          decodeError(where, "unknown DNS server type: " + type);
        }
        if (!dnsTags_.insert(tag).second) createError("duplicate dns server tag: " + tag);
        named.emplace_back("dns server[" + std::to_string(i) + "] (" + tag + ")", &server);
      }
    }
    for (const auto& [where, server] : named) {
      for (const std::string& member : tagsAt(*server, "servers", where)) {
        if (!dnsTags_.contains(member)) createError(where + ": server not found: " + member);
      }
      if (const auto resolver = resolverAt(*server, "domain_resolver", where);
          resolver && !dnsTags_.contains(*resolver)) {
        createError(where + ": domain resolver not found: " + *resolver);
      }
    }
    if (const json* rules = listAt(dns, "rules", "dns")) {
      for (std::size_t i = 0; i < rules->size(); ++i) {
        const std::string where = "dns rule[" + std::to_string(i) + "]";
        const json& rule = objectAt((*rules)[i], where);
        const std::string action = optionalText(rule, "action", where).value_or("route");
        if (!isOneOf(kDnsRuleActions, action)) decodeError(where, "unknown action: " + action);
        if (action == "route") {
          const std::string server = requiredText(rule, "server", where);
          if (!dnsTags_.contains(server)) createError(where + ": server not found: " + server);
        }
        // Done for every action, not just "route", since any rule may match on a rule set.
        checkRuleSetReferences(rule, where);
      }
    }
    // An empty "final" counts as set and is refused, because no collected tag can be empty.
    // Leaving the key out is the way to have no default; the route's "final" behaves the same.
    if (const auto final = optionalText(dns, "final", "dns"); final && !dnsTags_.contains(*final)) {
      createError("dns: default server not found: " + *final);
    }
  }

  void checkRoute() const {
    const json* route = routeSection();
    if (route == nullptr) return;
    if (const auto final = optionalText(*route, "final", "route");
        final && !outboundTags_.contains(*final)) {
      createError("route: default outbound not found: " + *final);
    }
    // Looks in the DNS servers' tags, not the outbounds'. Without a dns section that set is empty,
    // so naming any resolver here is an error.
    if (const auto resolver = resolverAt(*route, "default_domain_resolver", "route");
        resolver && !dnsTags_.contains(*resolver)) {
      createError("route: default domain resolver not found: " + *resolver);
    }
    const json* rules = listAt(*route, "rules", "route");
    if (rules == nullptr) return;
    for (std::size_t i = 0; i < rules->size(); ++i) {
      const std::string where = "route rule[" + std::to_string(i) + "]";
      const json& rule = objectAt((*rules)[i], where);
      const std::string action = optionalText(rule, "action", where).value_or("route");
      if (!isOneOf(kRouteActions, action)) decodeError(where, "unknown action: " + action);
      if (action == "route") {
        const std::string outbound = requiredText(rule, "outbound", where);
        if (!outboundTags_.contains(outbound)) {
          createError(where + ": outbound not found: " + outbound);
        }
      }
      checkRuleSetReferences(rule, where);
    }
  }

  // Returns nullptr when the document has no route, which both callers accept as nothing to check.
  // A route that isn't an object is a decode error.
  const json* routeSection() const {
    const auto it = document_.find("route");
    return it == document_.end() ? nullptr : &objectAt(*it, "route");
  }

  void checkExperimental(CoreConfig& config) const {
    const auto it = document_.find("experimental");
    if (it == document_.end()) return;
    const json& experimental = objectAt(*it, "experimental");
    if (const auto api = experimental.find("clash_api"); api != experimental.end()) {
      const json& clashApi = objectAt(*api, "experimental.clash_api");
      const std::string controller =
          optionalText(clashApi, "external_controller", "experimental.clash_api").value_or("");
      // An empty or absent controller leaves clashApi unset, which makes the service run no API.
      // The secret is recorded either way.
      if (!controller.empty()) config.clashApi = controllerAddress(controller);
      config.clashApiSecret =
          optionalText(clashApi, "secret", "experimental.clash_api").value_or("");
    }
    if (const auto cache = experimental.find("cache_file"); cache != experimental.end()) {
      const json& cacheFile = objectAt(*cache, "experimental.cache_file");
      // A cache file is used only when "enabled" is present and true. Otherwise cacheFile stays
      // unset and "path" is not even read, so a malformed path goes unnoticed.
      const auto enabled = cacheFile.find("enabled");
      if (enabled != cacheFile.end() && !enabled->is_boolean()) {
        decodeError("experimental.cache_file.enabled", "not a boolean");
      }
      if (enabled != cacheFile.end() && enabled->get<bool>()) {
        config.cacheFile =
            optionalText(cacheFile, "path", "experimental.cache_file").value_or("cache.db");
      }
    }
  }

  ListenAddress controllerAddress(const std::string& text) const {
    const std::string where = "experimental.clash_api.external_controller";
    GError* error = nullptr;
    GSocketConnectable* parsed = g_network_address_parse(text.c_str(), 0, &error);
    if (parsed == nullptr) {
      // Copied before the GError is freed, because decodeError throws and nothing after it would
      // run.
      const std::string message = error->message;
      g_error_free(error);
      decodeError(where, message);
    }
    // The host name belongs to the parsed object, so it has to be copied into the address before
    // the unref.
    ListenAddress address{g_network_address_get_hostname(G_NETWORK_ADDRESS(parsed)),
                          g_network_address_get_port(G_NETWORK_ADDRESS(parsed))};
    g_object_unref(parsed);
    if (!g_hostname_is_ip_address(address.host.c_str()) || address.port == 0) {
      decodeError(where, "not an IP address with a port: " + text);
    }
    return address;
  }

  // Local rule sets are opened at start: a missing file stops the core.
  void checkRuleSetFiles() const {
    for (const auto& [tag, path] : localRuleSetFiles_) {
      // A directory at that path fails the test too and gets the same message as a missing file.
      if (!g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) {
        throw CoreError("start service: initialize rule-set[" + tag + "]: open " + path +
                        ": no such file or directory");
      }
    }
  }

  std::string path_;
  const json& document_;
  std::set<std::string> outboundTags_;
  std::set<std::string> dnsTags_;
  std::set<std::string> ruleSetTags_;
  // Filled by checkRuleSets and read once at the end by checkRuleSetFiles.
  std::vector<std::pair<std::string, std::string>> localRuleSetFiles_;  // tag, path
};

}  // namespace

std::string ListenAddress::text() const {
  // A colon is enough to recognise IPv6 because the host is an IP literal. Without the brackets
  // the port could not be told from the address's last group.
  const bool ipv6 = host.find(':') != std::string::npos;
  return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

CoreConfig loadCoreConfig(const std::string& path) {
  gchar* contents = nullptr;
  gsize length = 0;
  GError* error = nullptr;
  if (!g_file_get_contents(path.c_str(), &contents, &length, &error)) {
    // The message is copied out before the GError that owns it is freed.
    const std::string message = error->message;
    g_error_free(error);
    throw CoreError("read config at " + path + ": " + message);
  }
  json document;
  try {
    // The view covers the buffer without copying it, so the buffer may be freed only after
    // parsing. Both ways out of the try block free it; the parsed document keeps its own strings.
    document = json::parse(std::string_view(contents, length));
  } catch (const json::parse_error& e) {
    g_free(contents);
    throw CoreError("decode config at " + path + ": " + e.what());
  }
  g_free(contents);
  // The checker refers to the local document, and the returned CoreConfig holds copies, so nothing
  // outlives this function by reference.
  return DocumentChecker(path, document).check();
}

}  // namespace standin_core
