#include "app/services/singbox/routing_rule_store.h"

#include "app/services/singbox/stored_json_list.h"

namespace app {

Task<std::vector<RoutingRule>> RoutingRuleStore::load(Preferences& preferences) {
  std::vector<RoutingRule> rules;
  for (const nlohmann::json& object : storedJsonList(preferences, kPreferenceKey)) {
    rules.push_back(RoutingRule::fromJson(object));
  }
  co_return rules;
}

Task<void> RoutingRuleStore::save(std::vector<RoutingRule> rules, Preferences& preferences) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const RoutingRule& rule : rules) list.push_back(rule.toJson());
  preferences.setString(
      kPreferenceKey, list.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
  auto writing = preferences.commit();
  co_await writing;
}

Task<nlohmann::json> RoutingRuleStore::loadForConfig(Preferences& preferences) {
  auto loading = load(preferences);
  const std::vector<RoutingRule> rules = co_await loading;
  nlohmann::json enabled = nlohmann::json::array();
  for (const RoutingRule& rule : rules) {
    // Disabled rules stay in storage and are merely left out here.
    if (rule.enabled) enabled.push_back(nlohmann::json(rule.toJson()));
  }
  co_return enabled;
}

}  // namespace app
