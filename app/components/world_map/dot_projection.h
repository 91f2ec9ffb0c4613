#pragma once
// The dotted map's projection: equirectangular, but scaled like a
// Web-Mercator map of 256-pixel tiles, so both maps show a zoom level at the
// same size. The marker's point sits above the centre by a share of one
// world width at the level rounded to a whole number.
#include "app/components/world_map/map_view.h"

namespace app {

// Degrees of longitude (and of latitude) one logical pixel spans at zoom z.
double _degPerPx(double zoom);

class DotProjection {
 public:
  DotProjection(const MapView& view, double verticalOffset, double width, double height);

  // How many pixels the view's point lies above the centre row.
  double markerRise() const;
  double markerX() const { return width_ / 2; }
  double markerY() const { return height_ / 2 - markerRise(); }

  // The point shown at a pixel (the longitude may run past ±180).
  double latitudeAt(double y) const;
  double longitudeAt(double x) const;

 private:
  // Latitude shown on the centre row.
  double centreLatitude() const;

  MapView view_;
  double verticalOffset_;
  double width_, height_;
};

}  // namespace app
