#include "app/screens/dash/settings/proxy/choice_chips.h"

#include "app/components/kit/icon.h"

namespace app {

ChoiceChips::ChoiceChips(std::vector<Choice> choices, std::string chosen, bool filled, int columns,
                         std::function<void(const std::string&)> onChoose)
    : choices_(std::move(choices)),
      chosen_(std::move(chosen)),
      filled_(filled),
      onChoose_(std::move(onChoose)) {
  set_selection_mode(Gtk::SELECTION_NONE);
  set_column_spacing(8);
  set_row_spacing(8);
  set_homogeneous(columns > 0);
  if (columns > 0) {
    set_min_children_per_line(columns);
    set_max_children_per_line(columns);
  } else {
    set_max_children_per_line(8);
  }
  for (const Choice& choice : choices_) {
    auto* button = Gtk::manage(new Gtk::ToggleButton());
    auto* face = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 6));
    face->set_halign(Gtk::ALIGN_CENTER);
    if (!choice.icon.empty()) face->pack_start(*Gtk::manage(new Icon(choice.icon, 18)), false, false);
    face->pack_start(*Gtk::manage(new Gtk::Label(choice.label)), false, false);
    button->add(*face);
    button->get_style_context()->add_class("oc-chip");
    button->get_accessible()->set_name(choice.label);
    button->get_accessible()->set_role(Atk::ROLE_RADIO_BUTTON);
    button->set_relief(Gtk::RELIEF_NONE);
    const std::string value = choice.value;
    button->signal_clicked().connect([this, value] {
      if (restyling_) return;
      choose(value);
      if (onChoose_) onChoose_(value);
    });
    buttons_.push_back(button);
    add(*button);
    // The flow box's cell is only a place, for the keyboard and for assistive
    // tools: the chip inside is the choice.
    Gtk::Widget* cell = button->get_parent();
    cell->set_can_focus(false);
    cell->get_accessible()->set_role(Atk::ROLE_FILLER);
  }
  restyle();
  show_all();
}

void ChoiceChips::choose(const std::string& value) {
  chosen_ = value;
  restyle();
}

std::vector<std::string> ChoiceChips::values() const {
  std::vector<std::string> values;
  for (const Choice& choice : choices_) values.push_back(choice.value);
  return values;
}

void ChoiceChips::restyle() {
  const char* chosenClass = filled_ ? "oc-chip-filled" : "oc-chip-chosen";
  for (std::size_t index = 0; index < buttons_.size(); ++index) {
    auto style = buttons_[index]->get_style_context();
    restyling_ = true;
    buttons_[index]->set_active(choices_[index].value == chosen_);
    restyling_ = false;
    if (choices_[index].value == chosen_) {
      style->add_class(chosenClass);
    } else {
      style->remove_class(chosenClass);
    }
  }
}

}  // namespace app
