#pragma once
// The world map drawn as dots over land, with the exit location's marker:
// green and pulsing while traffic is protected, the primary colour
// otherwise, the place name below it.
#include <gtkmm.h>

#include <optional>
#include <utility>

#include "app/components/world_map/dot_grid_painter.h"
#include "app/components/world_map/map_motion.h"
#include "app/components/world_map/world_map_values.h"

namespace app {

class _DotMapWidget : public Gtk::DrawingArea {
 public:
  static constexpr double kLocatedZoom = 4.5;
  static constexpr double kWorldZoom = 2.5;

  explicit _DotMapWidget(WorldMapValues values);

  void update(WorldMapValues values);

  const WorldMapValues& values() const { return values_; }
  const MapMotion& motion() const { return motion_; }
  // Where the marker's centre is drawn now; none without a location.
  std::optional<std::pair<double, double>> markerCentre() const;

  // The location at zoom 4.5, or the default view at zoom 2.5.
  static MapView targetFor(const WorldMapValues& values);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  void drawMarker(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y);

  WorldMapValues values_;
  MapMotion motion_;
  _DotGridPainter grid_;
};

}  // namespace app
