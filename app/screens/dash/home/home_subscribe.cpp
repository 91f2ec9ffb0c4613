// The subscription cards of the home tab and their manual reload.
#include "app/screens/dash/home/home_page_state.h"
#include "app/screens/dash/home/subscribe_card.h"
#include "app/screens/dash/home/tablet_subscribe_cards.h"

namespace app {

Gtk::Widget* HomePageState::_buildSubscribeCard(double s) {
  auto* card = Gtk::manage(new SubscribeCard(*this, s));
  // The lambda holds a raw pointer, so track_obj ties the slot to the card; destroying the card
  // also ends the connection.
  changed_.connect(sigc::track_obj([card] { card->update(); }, *card));
  return card;
}

Gtk::Widget* HomePageState::_buildTabletSubscribeCards(double s) {
  auto* cards = Gtk::manage(new TabletSubscribeCards(*this, s));
  changed_.connect(sigc::track_obj([cards] { cards->update(); }, *cards));
  return cards;
}

Task<void> HomePageState::_manualRefresh() {
  if (_refreshing) co_return;
  // Taken before the suspension, because this object may be gone when the fetch finishes; the
  // check after co_await then returns before any member is touched.
  const auto alive = lifetime_.guard();
  viewUpdate([&] { _refreshing = true; });
  Task<void> refreshing = _fetchSubscribe();
  co_await refreshing;
  if (!alive) co_return;
  viewUpdate([&] { _refreshing = false; });
}

}  // namespace app
