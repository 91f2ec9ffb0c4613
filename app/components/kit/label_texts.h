#pragma once
// The texts a composite control shows, for its accessible name: a card or a
// row is announced by what it says.
#include <gtkmm.h>

#include <vector>

namespace app {

// The texts of the visible labels inside `widget`, in tree order.
std::vector<Glib::ustring> labelTextList(Gtk::Widget& widget);

// The same texts joined by single spaces.
Glib::ustring labelTexts(Gtk::Widget& widget);

// The texts other than `name`, joined: what describes a control whose name
// is one of its labels (a tile's state under its title).
Glib::ustring labelTextsBesides(Gtk::Widget& widget, const Glib::ustring& name);

}  // namespace app
