#include "app/screens/dash/settings/proxy/routing_rule_kinds.h"

#include <algorithm>
#include <map>

#include "app/platform/localization.h"

namespace app {

std::vector<std::string> offeredRuleKinds(const std::string& current) {
  std::vector<std::string> kinds{"domain", "domain_suffix", "domain_keyword", "ip_cidr",
                                 "process_name"};
  if (!current.empty() && std::find(kinds.begin(), kinds.end(), current) == kinds.end()) {
    kinds.push_back(current);
  }
  return kinds;
}

std::string ruleKindIcon(const std::string& kind) {
  static const std::map<std::string, std::string> icons{
      {"domain", "language"},  {"domain_suffix", "dns"},     {"domain_keyword", "search"},
      {"ip_cidr", "router"},   {"process_name", "terminal"}, {"package_name", "apps"}};
  const auto found = icons.find(kind);
  return found == icons.end() ? "signpost" : found->second;
}

std::string ruleKindLabel(const std::string& kind) { return tr("routing.type_" + kind); }

std::string ruleActionLabel(const std::string& outbound) {
  return tr("routing.action_" + outbound);
}

std::string ruleValueHint(const std::string& kind) {
  // A program's name is the same in every language.
  if (kind == "process_name") return "Google Chrome";
  return tr("routing.hint_" + kind);
}

const std::vector<std::string>& ruleActions() {
  static const std::vector<std::string> actions{"proxy", "direct", "block"};
  return actions;
}

std::optional<Color> ruleActionColor(const std::string& outbound) {
  if (outbound == "direct") return Color::fromArgb(0xFF0EB57A);
  if (outbound == "block") return Color::fromArgb(0xFFE04B4B);
  return std::nullopt;
}

}  // namespace app
