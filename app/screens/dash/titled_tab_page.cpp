/*
 * Gives the title all the height above a bottom margin equal to the tab bar's clearance, so it is
 * centred clear of the bar.
 */
#include "app/screens/dash/titled_tab_page.h"

#include "app/screens/dash/tab_bar.h"
#include "app/screens/text_style.h"

namespace app {

TitledTabPage::TitledTabPage(const Glib::ustring& title)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), title_(title) {
  setTextStyle(title_, 24, Pango::WEIGHT_SEMIBOLD);
  title_.set_valign(Gtk::ALIGN_CENTER);
  title_.set_vexpand(true);
  set_margin_bottom(TabBar::kClearance);
  pack_start(title_, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
}

}  // namespace app
