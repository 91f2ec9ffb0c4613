#include "app/screens/dash/settings/proxy/routing_rules_page.h"

#include "app/platform/localization.h"
#include "app/platform/preferences.h"
#include "app/screens/dash/settings/proxy/routing_rule_editor.h"
#include "app/screens/dash/settings/proxy/routing_rule_kinds.h"
#include "app/services/app_services.h"
#include "app/services/singbox/routing_rule_store.h"

namespace app {

RoutingRulesPage::RoutingRulesPage(AppServices& services)
    : AppliedListPage(services, "routing", "route", "routing.priority_hint") {
  detach(load());
}

Task<void> RoutingRulesPage::load() {
  const auto alive = lifetime().guard();
  Task<std::vector<RoutingRule>> loading = RoutingRuleStore::load(services_.preferences());
  std::vector<RoutingRule> rules = co_await loading;
  if (!alive) co_return;
  rules_ = std::move(rules);
  rebuild();
}

void RoutingRulesPage::rebuild() {
  std::vector<Row> rows;
  for (const RoutingRule& rule : rules_) {
    const bool plain = rule.comment.empty();
    rows.push_back(Row{.icon = ruleKindIcon(rule.type),
                       .title = plain ? rule.value : rule.comment,
                       .monospaceTitle = plain,
                       .badge = ruleActionLabel(rule.outbound),
                       .badgeColor = ruleActionColor(rule.outbound),
                       .subtitle = ruleKindLabel(rule.type),
                       .enabled = rule.enabled,
                       .switchName = (plain ? rule.value : rule.comment) + " · " + tr("common.enabled")});
  }
  showRows(std::move(rows));
}

void RoutingRulesPage::onOpen(std::size_t index) { detach(_showEditor(index)); }
void RoutingRulesPage::onAdd() { detach(_showEditor(std::nullopt)); }
void RoutingRulesPage::onToggle(std::size_t index, bool value) { _toggle(index, value); }

void RoutingRulesPage::_toggle(std::size_t index, bool value) {
  if (index >= rules_.size() || rules_[index].enabled == value) return;
  rules_[index].enabled = value;
  // The switch that called stays until its handler has returned.
  Glib::signal_idle().connect_once([this, alive = lifetime().guard()] {
    if (alive) rebuild();
  });
  detach(persist());
}

Task<void> RoutingRulesPage::_showEditor(std::optional<std::size_t> index) {
  const auto alive = lifetime().guard();
  std::optional<RoutingRule> rule;
  if (index && *index < rules_.size()) rule = rules_[*index];
  Task<std::optional<RoutingRuleEdit>> editing = RoutingRuleEditor::show(*this, rule);
  const std::optional<RoutingRuleEdit> edit = co_await editing;
  if (!alive || !edit) co_return;
  if (rule && *index < rules_.size()) {
    if (edit->deleted) {
      rules_.erase(rules_.begin() + static_cast<std::ptrdiff_t>(*index));
    } else if (edit->saved) {
      rules_[*index] = *edit->saved;
    }
  } else if (edit->saved) {
    rules_.push_back(*edit->saved);
  }
  rebuild();
  Task<void> persisting = persist();
  co_await persisting;
}

Task<void> RoutingRulesPage::persist() {
  Task<void> saving = RoutingRuleStore::save(rules_, services_.preferences());
  return _persistAndMark(std::move(saving));
}

}  // namespace app
