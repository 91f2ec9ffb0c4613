#pragma once
// The user's routing rules: traffic matching a domain, an address range or
// a program goes through the proxy, directly, or is blocked. Opened from
// the proxy settings page.
#include <optional>
#include <vector>

#include "app/models/routing_rule.h"
#include "app/screens/dash/settings/proxy/applied_list_page.h"

namespace app {

class RoutingRulesPage : public AppliedListPage {
 public:
  explicit RoutingRulesPage(AppServices& services);

  const std::vector<RoutingRule>& rules() const { return rules_; }

  // Opens the editor for the rule at `index`, or for a new one.
  Task<void> _showEditor(std::optional<std::size_t> index);
  void _toggle(std::size_t index, bool value);

 protected:
  void onOpen(std::size_t index) override;
  void onToggle(std::size_t index, bool value) override;
  void onAdd() override;

 private:
  Task<void> load();
  Task<void> persist();
  void rebuild();

  std::vector<RoutingRule> rules_;
};

}  // namespace app
