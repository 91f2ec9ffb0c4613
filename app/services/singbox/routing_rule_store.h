#pragma once
// The user's routing rules, kept as one JSON array in the preferences.
#include <vector>

#include <nlohmann/json.hpp>

#include "app/models/routing_rule.h"
#include "app/platform/preferences.h"
#include "app/runtime/task.h"

namespace app {

class RoutingRuleStore {
 public:
  static constexpr const char* kPreferenceKey = "custom_routing_rules";

  // The stored rules in order; missing or unreadable text gives none, and
  // elements that are not objects are skipped.
  static Task<std::vector<RoutingRule>> load(Preferences& preferences = Preferences::instance());
  // Replaces the stored list with `rules`; raises PreferencesWriteError
  // when the list did not reach the disk.
  static Task<void> save(std::vector<RoutingRule> rules,
                         Preferences& preferences = Preferences::instance());
  // The enabled rules in their stored JSON form, for the configuration.
  static Task<nlohmann::json> loadForConfig(Preferences& preferences = Preferences::instance());
};

}  // namespace app
