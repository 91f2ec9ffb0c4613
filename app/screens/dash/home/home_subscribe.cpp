// The subscription card of the home tab.
#include "app/screens/dash/home/home_page_state.h"
#include "app/screens/dash/home/subscribe_card.h"

namespace app {

Gtk::Widget* HomePageState::_buildSubscribeCard(double s) {
  auto* card = Gtk::manage(new SubscribeCard(*this, s));
  changed_.connect(sigc::track_obj([card] { card->update(); }, *card));
  return card;
}

}  // namespace app
