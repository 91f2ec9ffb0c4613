#include "app/components/kit/app_card.h"

#include "app/components/theme/theme.h"

namespace app {

AppCard::AppCard(Gtk::Widget& child, int insets) : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  get_style_context()->add_class("oc-card");
  set_hexpand(false);
  set_halign(Gtk::ALIGN_FILL);
  child.set_margin_start(insets);
  child.set_margin_end(insets);
  child.set_margin_top(insets);
  child.set_margin_bottom(insets);
  pack_start(child, Gtk::PACK_EXPAND_WIDGET);
  followBrightness();
  Theme::instance().signal_changed().connect(sigc::mem_fun(*this, &AppCard::followBrightness));
}

// The shadow's blur differs between the themes (12 light, 16 dark), which a
// named colour cannot carry: the stylesheet keys it on this class.
void AppCard::followBrightness() {
  auto style = get_style_context();
  if (Theme::instance().scheme().dark()) {
    style->add_class("oc-dark");
  } else {
    style->remove_class("oc-dark");
  }
}

}  // namespace app
