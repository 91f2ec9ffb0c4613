// The subscription cards of the home tab.
#include "app/screens/dash/home/home_page_state.h"
#include "app/screens/dash/home/subscribe_card.h"
#include "app/screens/dash/home/tablet_subscribe_cards.h"

namespace app {

Gtk::Widget* HomePageState::_buildSubscribeCard(double s) {
  return Gtk::manage(new SubscribeCard(*this, s));
}

Gtk::Widget* HomePageState::_buildTabletSubscribeCards(double s) {
  return Gtk::manage(new TabletSubscribeCards(*this, s));
}

}  // namespace app
