#pragma once
// The card surface of the app: a full-width rounded box (radius 14) with a
// hairline border and a soft shadow, in the theme's card colours.
#include <gtkmm.h>

namespace app {

class AppCard : public Gtk::Box {
 public:
  // `insets`: the space between the card's edge and `child` on each side.
  AppCard(Gtk::Widget& child, int insets);

 private:
  void followBrightness();
};

}  // namespace app
