#include "app/components/shell/screen.h"

namespace app {

Screen::Screen() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  // Opaque, so a page sliding over another hides it completely.
  get_style_context()->add_class("oc-page");
}

Screen::~Screen() = default;

}  // namespace app
