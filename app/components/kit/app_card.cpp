#include "app/components/kit/app_card.h"

namespace app {

AppCard::AppCard(Gtk::Widget& child, int insets) : CachedSurfaceBox(Gtk::ORIENTATION_VERTICAL, "oc-card") {
  set_hexpand(false);
  set_halign(Gtk::ALIGN_FILL);
  child.set_margin_start(insets);
  child.set_margin_end(insets);
  child.set_margin_top(insets);
  child.set_margin_bottom(insets);
  pack_start(child, Gtk::PACK_EXPAND_WIDGET);
}

}  // namespace app
