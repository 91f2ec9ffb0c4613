#pragma once
// The place name under a map marker: one line of at most 160 pixels, cut
// with an ellipsis, size 11, medium weight, in a muted white or black.
#include <gtkmm.h>

#include <string>

namespace app {

inline constexpr double kMarkerLabelWidth = 160;

// Draws `text` centred on `centreX` in a box whose top is `top`: at the
// box's top, or centred in it when a box height is given.
void drawMarkerLabel(Gtk::Widget& widget, const Cairo::RefPtr<Cairo::Context>& cr,
                     const std::string& text, double centreX, double top, bool dark,
                     double boxHeight = 0);

}  // namespace app
