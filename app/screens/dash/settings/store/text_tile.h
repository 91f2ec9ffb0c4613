#pragma once
// A choice tile holding one line of text, filled with the primary colour
// while chosen: the deposit sheet's amount chips and the withdrawal
// methods.
#include <functional>
#include <string>

#include "app/screens/dash/purchase/choice_tile.h"

namespace app {

class TextTile : public ChoiceTile {
 public:
  TextTile(const std::string& text, std::function<void()> onTap);

  // Also takes the colours of the current theme.
  void update(bool selected);
  bool selected() const { return selected_; }

 private:
  Gtk::Label label_;
  bool selected_ = false;
};

}  // namespace app
