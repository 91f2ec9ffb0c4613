#pragma once
// Short self-dismissing notices at the top of the window; every screen
// reports success, information and errors through these.
#include <gtkmm.h>

#include <string>

namespace app {

class AppToast {
 public:
  // Shown for 3 s.
  static void success(Gtk::Widget& context, const std::string& message);
  static void info(Gtk::Widget& context, const std::string& message);
  // Shown for 4 s.
  static void error(Gtk::Widget& context, const std::string& message);
};

}  // namespace app
