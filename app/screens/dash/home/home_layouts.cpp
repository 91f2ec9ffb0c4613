// The home tab's arrangements: portrait (the map behind the cards), a
// landscape phone (map and cards side by side) and a landscape tablet (map
// and switches beside the subscription cards), with the world map.
#include <algorithm>
#include <cmath>

#include "app/components/world_map/world_map_card.h"
#include "app/screens/dash/home/gradient_mask.h"
#include "app/screens/dash/home/home_page_state.h"
#include "app/screens/dash/home/home_style.h"
#include "app/screens/dash/home/tablet_subscribe_cards.h"
#include "app/screens/dash/tab_bar.h"

namespace app {

namespace {

constexpr int kTabletMaxWidth = 900;
}  // namespace

// A square counts as portrait whatever its size. 1024 by 600 is a tablet, 1024 by 599 a phone.
HomeLayoutKind HomePageState::layoutFor(int width, int height) {
  if (width <= height) return HomeLayoutKind::portrait;
  return std::min(width, height) >= 600 ? HomeLayoutKind::landscapeTablet : HomeLayoutKind::landscapePhone;
}

// A shortest side of 400 or less gives 1, 440 gives 1.1, and 460 or more gives 1.15. In between,
// each pixel gives another factor, and HomePage rebuilds its cards whenever the factor changes.
double HomePageState::scaleFactor(int width, int height) {
  return std::clamp(std::min(width, height) / 400.0, 1.0, 1.15);
}

WorldMapValues HomePageState::mapValues(double verticalOffset) const {
  WorldMapValues values;
  if (const auto& location = engine_.ipLocation()) {
    values.latitude = location->latitude;
    values.longitude = location->longitude;
    values.city = location->city;
    values.country = location->country;
  }
  values.connected = engine_.protecting();
  values.verticalOffset = verticalOffset;
  return values;
}

Gtk::Widget* HomePageState::_buildLayout(HomeLayoutKind kind, double s) {
  switch (kind) {
    case HomeLayoutKind::portrait:
      return _buildPortrait(s);
    case HomeLayoutKind::landscapePhone:
      return _buildLandscapePhone(s);
    case HomeLayoutKind::landscapeTablet:
      return _buildLandscapeTablet(s);
  }
  // Reached only with a value outside the three enumerators; the caller packs the result
  // unchecked, so a widget has to come back.
  return _buildPortrait(s);
}

// A map that follows the exit location and the switches; `radius` rounds a
// map card's corners.
static Gtk::Widget* followingMap(HomePageState& state, double verticalOffset, double radius) {
  auto* map = Gtk::manage(new WorldMapCard(state.mapValues(verticalOffset)));
  map->setCornerRadius(radius);
  auto update = [&state, map, verticalOffset] { map->update(state.mapValues(verticalOffset)); };
  state.engine().signal_location().connect(sigc::track_obj(update, *map));
  state.engine().signal_connection().connect(sigc::track_obj(update, *map));
  return map;
}

Gtk::Widget* HomePageState::_buildWorldMapBackground() {
  return followingMap(*this, 0.5, 0);
}

// The carousel, shown only while there are notices.
static Gtk::Widget* noticesIfAny(HomePageState& state, double s) {
  Gtk::Widget* carousel = state._buildNoticeCarousel(s);
  carousel->set_margin_bottom(10);
  carousel->set_no_show_all(true);
  auto follow = [&state, carousel] { carousel->set_visible(!state.notices().empty()); };
  follow();
  state.signal_notices().connect(sigc::track_obj(follow, *carousel));
  return carousel;
}

Gtk::Widget* HomePageState::_buildPortrait(double s) {
  auto* layers = Gtk::manage(new Gtk::Overlay());
  layers->add(*_buildWorldMapBackground());
  auto* mask = Gtk::manage(new GradientMask());
  layers->add_overlay(*mask);
  layers->set_overlay_pass_through(*mask, true);

  auto* column = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
  setMargins(*column, scaled(20, s), 10, scaled(20, s), TabBar::kClearance);
  column->pack_start(*noticesIfAny(*this, s), Gtk::PACK_SHRINK);
  // The gap pushes the cards to the bottom; the map shows through it.
  column->pack_start(*Gtk::manage(new Gtk::Box()), Gtk::PACK_EXPAND_WIDGET);
  auto* cards = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 10));
  cards->pack_start(*_buildConnectCard(s), Gtk::PACK_SHRINK);
  cards->pack_start(*_buildNodeSelector(s), Gtk::PACK_SHRINK);
  cards->pack_start(*_buildSubscribeCard(s), Gtk::PACK_SHRINK);
  column->pack_start(*cards, Gtk::PACK_SHRINK);
  layers->add_overlay(*column);
  layers->show_all();
  return layers;
}

Gtk::Widget* HomePageState::_buildLandscapePhone(double s) {
  auto* columns = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 12));
  columns->set_homogeneous(true);
  setMargins(*columns, scaled(20, s), 10, scaled(20, s), TabBar::kClearance);

  auto* left = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
  left->pack_start(*noticesIfAny(*this, s), Gtk::PACK_SHRINK);
  left->pack_start(*followingMap(*this, 0.1, 16), Gtk::PACK_EXPAND_WIDGET);

  auto* right = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 10));
  right->pack_start(*_buildConnectCard(s), Gtk::PACK_SHRINK);
  right->pack_start(*_buildNodeSelector(s), Gtk::PACK_SHRINK);
  right->pack_start(*_buildSubscribeCard(s), Gtk::PACK_EXPAND_WIDGET);

  columns->pack_start(*left, Gtk::PACK_EXPAND_WIDGET);
  columns->pack_start(*right, Gtk::PACK_EXPAND_WIDGET);
  columns->show_all();
  return columns;
}

Gtk::Widget* HomePageState::_buildLandscapeTablet(double s) {
  auto* frame = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
  frame->set_halign(Gtk::ALIGN_FILL);
  setMargins(*frame, scaled(20, s), 10, scaled(20, s), TabBar::kClearance);
  frame->pack_start(*noticesIfAny(*this, s), Gtk::PACK_SHRINK);

  // Three fifths and two fifths, 16 apart.
  auto* row = Gtk::manage(new Gtk::Grid());
  row->set_column_homogeneous(true);
  row->set_column_spacing(16);
  auto* left = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 10));
  left->pack_start(*followingMap(*this, 0.1, 16), Gtk::PACK_EXPAND_WIDGET);
  left->pack_start(*_buildConnectCard(s), Gtk::PACK_SHRINK);
  left->pack_start(*_buildNodeSelector(s), Gtk::PACK_SHRINK);
  left->set_vexpand(true);
  left->set_hexpand(true);
  Gtk::Widget* right = _buildTabletSubscribeCards(s);
  right->set_vexpand(true);
  right->set_hexpand(true);
  row->attach(*left, 0, 0, 3, 1);
  row->attach(*right, 3, 0, 2, 1);
  frame->pack_start(*row, Gtk::PACK_EXPAND_WIDGET);

  // At most 900 wide, centred.
  auto* centre = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL));
  centre->set_center_widget(*frame);
  centre->signal_size_allocate().connect([frame](Gtk::Allocation& area) {
    const int width = std::min(area.get_width(), kTabletMaxWidth);
    int requested = 0, unused = 0;
    frame->get_size_request(requested, unused);
    if (requested != width) {
      Glib::signal_idle().connect_once(sigc::track_obj([frame, width] { frame->set_size_request(width, -1); }, *frame));
    }
  });
  centre->show_all();
  return centre;
}

}  // namespace app
