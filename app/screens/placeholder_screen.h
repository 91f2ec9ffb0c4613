#pragma once
// A page that stands where a screen of a later release goes: a centred title
// and one line of text.
#include "app/components/shell/screen.h"

namespace app {

class PlaceholderScreen : public Screen {
 public:
  PlaceholderScreen(const Glib::ustring& title, const Glib::ustring& line);

 private:
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label title_;
  Gtk::Label line_;
};

}  // namespace app
