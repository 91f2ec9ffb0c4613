// The connection card: the system-proxy and enhanced-mode switches side by
// side. They react only while the core runs; the core itself is started by
// the engine, so there is no connect button.
#include <cmath>

#include "app/platform/localization.h"
#include "app/screens/dash/home/home_page_state.h"
#include "app/screens/dash/home/mode_tile.h"

namespace app {

Gtk::Widget* HomePageState::_buildConnectCard(double s) {
  auto* row = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, static_cast<int>(std::lround(8 * s))));
  row->set_homogeneous(true);
  auto* proxy = Gtk::manage(new ModeTile(tr("home.system_proxy"), "http", s,
                                         [this] { detach(engine_.toggleSystemProxy()); }));
  auto* tun = Gtk::manage(new ModeTile(tr("home.enhanced_mode"), "shield", s,
                                       [this] { detach(engine_.toggleTun()); }));
  row->pack_start(*proxy, Gtk::PACK_EXPAND_WIDGET);
  row->pack_start(*tun, Gtk::PACK_EXPAND_WIDGET);
  auto update = [this, proxy, tun] {
    proxy->update(engine_.systemProxy(), engine_.coreRunning());
    tun->update(engine_.tunEnabled(), engine_.coreRunning(), engine_.tunSwitching());
  };
  update();
  engine_.signal_connection().connect(sigc::track_obj(update, *row));
  row->show_all();
  return row;
}

}  // namespace app
