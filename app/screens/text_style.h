#pragma once
// Type sizes of the screens, in logical pixels like the rest of the layout.
// Colours stay with the stylesheet's classes ("oc-muted" …) unless they
// carry a state (a switch that is on, a card that is waiting).
#include <gtkmm.h>

#include <optional>

#include "app/components/theme/color.h"

namespace app {

void setTextStyle(Gtk::Label& label, double sizePx, Pango::Weight weight = Pango::WEIGHT_NORMAL,
                  std::optional<Color> color = std::nullopt);

}  // namespace app
