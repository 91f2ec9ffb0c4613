#pragma once
// The card surface of the app: a full-width rounded box (radius 14) with a
// hairline border and a soft shadow, in the theme's card colours; its
// surface is rendered once per size and style (CachedSurfaceBox).
#include <gtkmm.h>

#include "app/components/kit/cached_surface_box.h"

namespace app {

class AppCard : public CachedSurfaceBox {
 public:
  // `insets`: the space between the card's edge and `child` on each side.
  AppCard(Gtk::Widget& child, int insets);
};

}  // namespace app
