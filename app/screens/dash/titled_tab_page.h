#pragma once
// A dashboard tab that so far only names itself: its title centred in the
// room above the tab bar. The plans and settings tabs start out as this
// and get their content with their own releases.
#include <gtkmm.h>

namespace app {

class TitledTabPage : public Gtk::Box {
 public:
  explicit TitledTabPage(const Glib::ustring& title);

 private:
  Gtk::Label title_;
};

}  // namespace app
