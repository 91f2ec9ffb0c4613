#pragma once
// One billing period on the buy sheet: its label above its price, filled
// with the primary colour while it is the chosen period.
#include <gtkmm.h>

#include <functional>

#include "app/screens/dash/purchase/buy_sheet_state.h"
#include "app/screens/dash/purchase/choice_tile.h"

namespace app {

class PeriodChip : public ChoiceTile {
 public:
  PeriodChip(const PeriodOption& period, std::function<void()> onTap);

  // Also takes the colours of the current theme.
  void update(bool selected);

 private:
  Gtk::Label label_, price_;
};

}  // namespace app
