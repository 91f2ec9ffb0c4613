#pragma once
// The world map as raster tiles (Web-Mercator) under a camera that glides
// to the exit location, with the same marker as the dotted map: green and
// pulsing while traffic is protected, the place name below it. The map
// takes no input.
#include <gtkmm.h>

#include <optional>
#include <utility>

#include "app/components/world_map/map_motion.h"
#include "app/components/world_map/tile_cache.h"
#include "app/components/world_map/world_map_values.h"

namespace app {

class WorldMapTile : public Gtk::DrawingArea {
 public:
  static constexpr double kLocatedZoom = 6;
  static constexpr double kWorldZoom = 4;

  explicit WorldMapTile(WorldMapValues values,
                        TileCache::Source tiles = TileCache::Source::fromSettings());

  void update(WorldMapValues values);

  const WorldMapValues& values() const { return values_; }
  // The camera (`_mapCtrl`): its centre and zoom now, the glide and the
  // marker's pulse.
  const MapMotion& motion() const { return _mapCtrl; }
  // Where the marker's point is drawn now; none without a location.
  std::optional<std::pair<double, double>> markerCentre() const;

  // The marker's point with its latitude lowered by the vertical offset's
  // share of one tile at `zoom` rounded, so the marker sits above the centre.
  static MapView _mapCenter(const WorldMapValues& values, double zoom);
  // Zoom 6 on a location, else 4 on the default point.
  static MapView targetFor(const WorldMapValues& values);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  void drawTiles(const Cairo::RefPtr<Cairo::Context>& cr, const MapView& camera);
  void drawMarker(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y);

  WorldMapValues values_;
  MapMotion _mapCtrl;
  TileCache tiles_;
};

}  // namespace app
