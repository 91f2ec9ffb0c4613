// The home tab's arrangement: the cards at the bottom of the page, above the
// dashboard's tab bar.
#include <algorithm>
#include <cmath>

#include "app/screens/dash/home/home_page_state.h"
#include "app/screens/dash/tab_bar.h"

namespace app {

double HomePageState::scaleFactor(int width, int height) {
  return std::clamp(std::min(width, height) / 400.0, 1.0, 1.15);
}

Gtk::Widget* HomePageState::_buildLayout(double s) {
  auto* column = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 10));
  const int side = static_cast<int>(std::lround(20 * s));
  column->set_margin_start(side);
  column->set_margin_end(side);
  column->set_margin_top(10);
  column->set_margin_bottom(TabBar::kClearance);
  // Everything below the flexible gap sits at the bottom of the page.
  auto* gap = Gtk::manage(new Gtk::Box());
  column->pack_start(*gap, Gtk::PACK_EXPAND_WIDGET);
  column->pack_start(*_buildConnectCard(s), Gtk::PACK_SHRINK);
  column->pack_start(*_buildNodeSelector(s), Gtk::PACK_SHRINK);
  column->pack_start(*_buildSubscribeCard(s), Gtk::PACK_SHRINK);
  column->show_all();
  return column;
}

}  // namespace app
