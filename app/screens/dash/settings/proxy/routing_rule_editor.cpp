#include "app/screens/dash/settings/proxy/routing_rule_editor.h"

#include <memory>

#include "app/components/kit/bottom_sheet_wrapper.h"
#include "app/components/shell/app_toast.h"
#include "app/models/text_trim.h"
#include "app/platform/localization.h"
#include "app/screens/dash/settings/proxy/app_picker_sheet.h"
#include "app/screens/dash/settings/proxy/editor_form.h"
#include "app/screens/dash/settings/proxy/routing_rule_kinds.h"

namespace app {
namespace {

std::vector<ChoiceChips::Choice> kindChoices(const std::optional<RoutingRule>& rule) {
  std::vector<ChoiceChips::Choice> choices;
  for (const std::string& kind : offeredRuleKinds(rule ? rule->type : std::string())) {
    choices.push_back({kind, ruleKindLabel(kind), ruleKindIcon(kind)});
  }
  return choices;
}

std::vector<ChoiceChips::Choice> actionChoices() {
  std::vector<ChoiceChips::Choice> choices;
  for (const std::string& action : ruleActions()) {
    choices.push_back({action, ruleActionLabel(action), ""});
  }
  return choices;
}

bool picksPrograms(const std::string& kind) {
  return kind == "process_name" || kind == "package_name";
}

}  // namespace

Task<std::optional<RoutingRuleEdit>> RoutingRuleEditor::show(Gtk::Widget& context,
                                                             std::optional<RoutingRule> rule) {
  Task<std::optional<RoutingRuleEdit>> shown = showAppBottomSheet<RoutingRuleEdit>(
      context, [rule](SheetHandle& handle) -> std::unique_ptr<Gtk::Widget> {
        auto* editor = Gtk::manage(new RoutingRuleEditor(handle, rule));
        return std::make_unique<BottomSheetWrapper>(std::vector<Gtk::Widget*>{editor}, true);
      });
  co_return co_await shown;
}

std::vector<std::string> RoutingRuleEditor::valueEntries(const std::string& value) {
  std::vector<std::string> entries;
  std::size_t start = 0;
  while (start <= value.size()) {
    const std::size_t end = std::min(value.find_first_of("\n,", start), value.size());
    const std::string_view entry = trimmed(std::string_view(value).substr(start, end - start));
    if (!entry.empty()) entries.emplace_back(entry);
    start = end + 1;
  }
  return entries;
}

RoutingRuleEditor::RoutingRuleEditor(SheetHandle& handle, std::optional<RoutingRule> rule)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      handle_(handle),
      rule_(std::move(rule)),
      kinds_(kindChoices(rule_), rule_ ? rule_->type : offeredRuleKinds().front(), false, 0,
             [this](const std::string& kind) { onKind(kind); }),
      actions_(actionChoices(), rule_ ? rule_->outbound : "proxy", false, 3),
      value_(ruleValueHint(kinds_.chosen()), false, TextInputAction::Done, std::nullopt, {},
             [this](const Glib::ustring&) { save(); }),
      pick_("", AppButton::Kind::Outlined),
      comment_(tr("routing.comment_hint")) {
  set_margin_start(20);
  set_margin_end(20);
  set_margin_bottom(8);
  pack_start(editorTitle(tr(rule_ ? "routing.edit_title" : "routing.add_title")), false, false);
  pack_start(fieldLabel(tr("routing.match_type")), false, false);
  pack_start(kinds_, false, false);
  pack_start(fieldLabel(tr("routing.value")), false, false);
  value_.entry().get_accessible()->set_name(tr("routing.value"));
  if (rule_) value_.setText(rule_->value);
  pick_.signal_clicked().connect([this] { detach(pick()); });
  valueRow_.pack_start(value_, Gtk::PACK_EXPAND_WIDGET);
  valueRow_.pack_end(pick_, Gtk::PACK_SHRINK);
  pack_start(valueRow_, false, false);
  pack_start(fieldHint(tr("routing.value_hint")), false, false);
  pack_start(fieldLabel(tr("routing.comment")), false, false);
  comment_.entry().get_accessible()->set_name(tr("routing.comment"));
  if (rule_) comment_.setText(rule_->comment);
  pack_start(comment_, false, false);
  pack_start(fieldLabel(tr("routing.action")), false, false);
  pack_start(actions_, false, false);
  pack_start(editorActions(
                 rule_.has_value(), tr("routing.delete"),
                 [this] { handle_.close(RoutingRuleEdit{std::nullopt, true}); }, [this] { save(); }),
             false, false);
  show_all();
  onKind(kinds_.chosen());
}

void RoutingRuleEditor::onKind(const std::string& kind) {
  value_.setHint(ruleValueHint(kind));
  const std::string pickText = tr(kind == "package_name" ? "routing.pick_app" : "routing.pick_process");
  pick_.setText(pickText);
  pick_.get_accessible()->set_name(pickText);
  pick_.set_visible(picksPrograms(kind));
}

Task<void> RoutingRuleEditor::pick() {
  const auto alive = lifetime_.guard();
  Task<std::optional<std::vector<std::string>>> picking = showAppPickerSheet(
      *this, valueEntries(value_.text()), kinds_.chosen() == "package_name");
  const std::optional<std::vector<std::string>> picked = co_await picking;
  if (!alive || !handle_.open() || !picked) co_return;
  std::string joined;
  for (const std::string& entry : *picked) joined += (joined.empty() ? "" : ", ") + entry;
  value_.setText(joined);
}

void RoutingRuleEditor::save() {
  const std::string value(trimmed(value_.text().raw()));
  if (value.empty()) {
    AppToast::error(*this, tr("routing.value_empty"));
    return;
  }
  RoutingRule rule = rule_.value_or(RoutingRule{});
  rule.type = kinds_.chosen();
  rule.value = value;
  rule.comment = std::string(trimmed(comment_.text().raw()));
  rule.outbound = actions_.chosen();
  handle_.close(RoutingRuleEdit{rule, false});
}

}  // namespace app
