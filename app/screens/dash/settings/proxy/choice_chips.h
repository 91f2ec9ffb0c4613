#pragma once
// A row of chips of which exactly one is chosen: the editors' rule kinds,
// actions and proxy types. The chosen one is outlined in the primary
// colour, or filled with it for a segment control; to assistive tools the
// chips are radio items, the chosen one checked.
#include <gtkmm.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/components/theme/color.h"

namespace app {

class ChoiceChips : public Gtk::FlowBox {
 public:
  struct Choice {
    std::string value;
    std::string label;
    std::string icon;  // none when empty
  };

  // `filled`: the chosen chip is filled (a segment control) rather than
  // outlined. `columns` fixes the chips per line (0: as many as fit).
  ChoiceChips(std::vector<Choice> choices, std::string chosen, bool filled, int columns = 0,
              std::function<void(const std::string&)> onChoose = nullptr);

  const std::string& chosen() const { return chosen_; }
  void choose(const std::string& value);
  // The values offered, in order.
  std::vector<std::string> values() const;

 private:
  void restyle();

  std::vector<Choice> choices_;
  std::vector<Gtk::ToggleButton*> buttons_;
  // Set while restyle() moves the checked state, which clicks the buttons.
  bool restyling_ = false;
  std::string chosen_;
  bool filled_;
  std::function<void(const std::string&)> onChoose_;
};

}  // namespace app
