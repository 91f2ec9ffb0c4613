#pragma once
// The home tab's world map: the dotted map or the tile map, as the build's
// "use_dot_map" setting says, optionally with rounded corners.
#include <gtkmm.h>

#include "app/components/world_map/dot_map_widget.h"
#include "app/components/world_map/world_map_tile.h"
#include "app/components/world_map/world_map_values.h"

namespace app {

class WorldMapCard : public Gtk::Box {
 public:
  explicit WorldMapCard(WorldMapValues values);

  // Hands new values to the map shown.
  void update(WorldMapValues values);
  // Clips the map to a rounded rectangle; 0 leaves square corners.
  void setCornerRadius(double radius);

  // "use_dot_map" is "true"; anything else, or no setting, is the tile map.
  static bool useDotMap();

  // The map shown (exactly one of them is set).
  _DotMapWidget* dotMap() { return dotMap_; }
  WorldMapTile* tileMap() { return tileMap_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  _DotMapWidget* dotMap_ = nullptr;
  WorldMapTile* tileMap_ = nullptr;
  double cornerRadius_ = 0;
};

}  // namespace app
