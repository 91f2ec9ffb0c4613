#pragma once
// Type sizes of the start-up screens, in logical pixels like the rest of the
// layout. Colours stay with the stylesheet's classes ("oc-muted" …).
#include <gtkmm.h>

namespace app {

void setTextStyle(Gtk::Label& label, double sizePx, Pango::Weight weight = Pango::WEIGHT_NORMAL);

}  // namespace app
