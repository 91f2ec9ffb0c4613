/*
 * Turns pixels of the dotted map into degrees and finds where the marker sits. All methods measure
 * from the centre row, whose latitude is the view's point lowered by the vertical offset's share
 * of a tile.
 */
#include "app/components/world_map/dot_projection.h"

#include <cmath>

#include "app/components/world_map/web_mercator.h"

namespace app {
namespace {

// Degrees one tile spans, with the world 2^zoom tiles wide rounded to a
// whole number of tiles.
double tileDegrees(double zoom) {
  return 360 / std::round(std::pow(2.0, zoom));
}

}  // namespace

double _degPerPx(double zoom) {
  return 360 / (std::pow(2.0, zoom) * kTileSize);
}

DotProjection::DotProjection(const MapView& view, double verticalOffset, double width,
                             double height)
    : view_(view), verticalOffset_(verticalOffset), width_(width), height_(height) {}

double DotProjection::centreLatitude() const {
  return view_.latitude - tileDegrees(view_.zoom) * verticalOffset_;
}

// The shift in degrees turned back into pixels: at a whole zoom an offset of 0.5 gives 0.5 × 256 =
// 128.
double DotProjection::markerRise() const {
  return tileDegrees(view_.zoom) * verticalOffset_ / _degPerPx(view_.zoom);
}

double DotProjection::latitudeAt(double y) const {
  return centreLatitude() - (y - height_ / 2) * _degPerPx(view_.zoom);
}

double DotProjection::longitudeAt(double x) const {
  return view_.longitude + (x - width_ / 2) * _degPerPx(view_.zoom);
}

}  // namespace app
