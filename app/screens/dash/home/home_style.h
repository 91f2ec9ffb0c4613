#pragma once
// Small measures shared by the home tab's cards.
#include <gtkmm.h>

#include <cmath>

#include "app/components/theme/color_scheme.h"

namespace app {

// A size in logical pixels times the tab's scale factor, to whole pixels.
inline int scaled(double value, double s) {
  return static_cast<int>(std::lround(value * s));
}

// The cards' main text: white on the dark theme, near-black on the light.
inline Color strongText(const ColorScheme& scheme) {
  return scheme.dark() ? Color{1, 1, 1, 1} : scheme.onSurface;
}

inline void setMargins(Gtk::Widget& widget, int start, int top, int end, int bottom) {
  widget.set_margin_start(start);
  widget.set_margin_top(top);
  widget.set_margin_end(end);
  widget.set_margin_bottom(bottom);
}

}  // namespace app
