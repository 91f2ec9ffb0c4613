/*
 * Holds one of two maps, chosen once in the constructor, and passes new values on to it. Rounded
 * corners are made by clipping before the child is drawn.
 */
#include "app/components/world_map/world_map_card.h"

#include "app/components/kit/rounded_path.h"
#include "app/config/config.h"

namespace app {

WorldMapCard::WorldMapCard(WorldMapValues values) {
  if (useDotMap()) {
    dotMap_ = Gtk::make_managed<_DotMapWidget>(std::move(values));
    pack_start(*dotMap_, Gtk::PACK_EXPAND_WIDGET);
  } else {
    tileMap_ = Gtk::make_managed<WorldMapTile>(std::move(values));
    pack_start(*tileMap_, Gtk::PACK_EXPAND_WIDGET);
  }
  show_all_children();
}

bool WorldMapCard::useDotMap() {
  return config("use_dot_map") == "true";
}

void WorldMapCard::update(WorldMapValues values) {
  if (dotMap_) {
    dotMap_->update(std::move(values));
  } else {
    // The constructor sets exactly one pointer, so without a dotted map this one is set.
    tileMap_->update(std::move(values));
  }
}

void WorldMapCard::setCornerRadius(double radius) {
  if (radius == cornerRadius_) return;
  cornerRadius_ = radius;
  queue_draw();
}

bool WorldMapCard::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  if (cornerRadius_ > 0) {
    roundedRectangle(cr, 0, 0, get_allocated_width(), get_allocated_height(), cornerRadius_);
    // Has to precede the base class's on_draw(), which draws the child with this same context.
    cr->clip();
  }
  return Gtk::Box::on_draw(cr);
}

}  // namespace app
