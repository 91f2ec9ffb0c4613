#pragma once
// The sheet that adds or edits one routing rule: its kind, the values it
// matches (picked from the programs for process and package rules), a
// comment and what happens to matching traffic.
#include <gtkmm.h>

#include <optional>

#include "app/components/kit/app_button.h"
#include "app/components/kit/ios_style_input.h"
#include "app/components/shell/sheet_layer.h"
#include "app/models/routing_rule.h"
#include "app/runtime/lifetime.h"
#include "app/runtime/task.h"
#include "app/screens/dash/settings/proxy/choice_chips.h"

namespace app {

// What the editor closed with: the rule to keep, or the wish to delete it.
struct RoutingRuleEdit {
  std::optional<RoutingRule> saved;
  bool deleted = false;
};

class RoutingRuleEditor : public Gtk::Box {
 public:
  // `rule`: the rule being edited; none for a new one.
  RoutingRuleEditor(SheetHandle& handle, std::optional<RoutingRule> rule);

  // Opens the editor over `context`; none when dismissed.
  static Task<std::optional<RoutingRuleEdit>> show(Gtk::Widget& context,
                                                   std::optional<RoutingRule> rule);

  // The entries of a value: split at line feeds and commas, trimmed, the
  // empty ones dropped.
  static std::vector<std::string> valueEntries(const std::string& value);

  const ChoiceChips& kinds() const { return kinds_; }

 private:
  void onKind(const std::string& kind);
  Task<void> pick();
  void save();

  SheetHandle& handle_;
  std::optional<RoutingRule> rule_;
  ChoiceChips kinds_;
  ChoiceChips actions_;
  Gtk::Box valueRow_{Gtk::ORIENTATION_HORIZONTAL, 8};
  IosStyleInput value_;
  AppButton pick_;
  IosStyleInput comment_;
  Lifetime lifetime_;
};

}  // namespace app
