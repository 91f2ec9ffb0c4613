#pragma once
// The texts a composite control shows, for its accessible name: a card or a
// row is announced by what it says.
#include <gtkmm.h>

namespace app {

// The texts of the visible labels inside `widget`, in tree order, joined by
// single spaces.
Glib::ustring labelTexts(Gtk::Widget& widget);

}  // namespace app
