/*
 * Draws a tile map whose camera comes from MapMotion and whose images come from TileCache.
 * update() swaps the values and lets the motion glide or jump; each animation step, arrived tile
 * or theme change queues a redraw. on_draw() then reads the camera afresh and paints background,
 * tiles and marker in that order. Tiles not yet in memory are skipped, and drawing them is also
 * what requests them.
 */
#include "app/components/world_map/world_map_tile.h"

#include <algorithm>
#include <cmath>

#include "app/components/theme/status_colors.h"
#include "app/components/theme/theme.h"
#include "app/components/world_map/marker_label.h"
#include "app/components/world_map/marker_shapes.h"
#include "app/components/world_map/web_mercator.h"

namespace app {
namespace {

constexpr double kBackground = 0xE0 / 255.0;  // #E0E0E0 where no tile is drawn yet
constexpr int kMaxTileZoom = 19;
// The label's 24-high box is centred 30 below the point.
constexpr double kLabelCentreBelow = 30;
constexpr double kLabelBoxHeight = 24;

}  // namespace

// values_ must stay declared before _mapCtrl, whose initialiser reads it after the argument has
// been moved from.
WorldMapTile::WorldMapTile(WorldMapValues values, TileCache::Source tiles)
    : values_(std::move(values)),
      _mapCtrl(*this, targetFor(values_), values_, [this] { queue_draw(); }),
      tiles_(std::move(tiles)) {
  // Drawn into the parent's window, so a rounded card around it clips it.
  set_has_window(false);
  set_hexpand(true);
  set_vexpand(true);
  tiles_.signal_loaded().connect(sigc::mem_fun(*this, &Gtk::Widget::queue_draw));
  // sigc::mem_fun tracks the widget, so the connection goes away with it.
  Theme::instance().signal_changed().connect(sigc::mem_fun(*this, &Gtk::Widget::queue_draw));
}

MapView WorldMapTile::_mapCenter(const WorldMapValues& values, double zoom) {
  const bool located = hasLocation(values);
  const double latitude = located ? *values.latitude : kDefaultLatitude;
  const double longitude = located ? *values.longitude : kDefaultLongitude;
  // At zoom 6 a tile spans 360 / 64 = 5.625°, so an offset of 0.5 puts the centre 2.8125° south of
  // the point.
  const double tileDegrees = 360 / std::pow(2.0, std::round(zoom));
  return {latitude - tileDegrees * values.verticalOffset, longitude, zoom};
}

MapView WorldMapTile::targetFor(const WorldMapValues& values) {
  return _mapCenter(values, hasLocation(values) ? kLocatedZoom : kWorldZoom);
}

void WorldMapTile::update(WorldMapValues values) {
  // Keeps the old values, which follow() needs to tell whether the location or the connection
  // changed.
  const WorldMapValues before = std::exchange(values_, std::move(values));
  _mapCtrl.follow(before, values_, targetFor(values_));
  queue_draw();
}

std::optional<std::pair<double, double>> WorldMapTile::markerCentre() const {
  if (!hasLocation(values_)) return std::nullopt;
  const MapView camera = _mapCtrl.view();
  // Both points are projected at the same zoom, so their difference is already in screen pixels.
  // During a glide the marker stays on its place while the map moves beneath the widget's centre.
  const WorldPixel point = toWorldPixel(*values_.latitude, *values_.longitude, camera.zoom);
  const WorldPixel centre = toWorldPixel(camera.latitude, camera.longitude, camera.zoom);
  return std::pair{point.x - centre.x + get_allocated_width() / 2.0,
                   point.y - centre.y + get_allocated_height() / 2.0};
}

bool WorldMapTile::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  cr->set_source_rgb(kBackground, kBackground, kBackground);
  cr->paint();
  drawTiles(cr, _mapCtrl.view());
  if (const auto centre = markerCentre()) drawMarker(cr, centre->first, centre->second);
  return true;
}

void WorldMapTile::drawTiles(const Cairo::RefPtr<Cairo::Context>& cr, const MapView& camera) {
  // Tiles exist for whole levels only; the rest of the zoom is made up by scaling. Zoom 5.4 uses
  // level 5 at scale 2^0.4, about 1.32, so a tile is drawn about 338 wide.
  const int level = std::clamp(static_cast<int>(std::lround(camera.zoom)), 0, kMaxTileZoom);
  const int tilesAcross = 1 << level;
  const double scale = std::pow(2.0, camera.zoom - level);
  const double size = kTileSize * scale;
  // Projected at the tile level, not the camera's zoom, because tile indices count in that level's
  // pixels.
  const WorldPixel centre = toWorldPixel(camera.latitude, camera.longitude, level);
  const double halfWidth = get_allocated_width() / 2.0, halfHeight = get_allocated_height() / 2.0;
  // Half the widget is divided by the scale to get level pixels. Columns may run below 0 or past
  // the last, as the world repeats sideways; rows are limited because it does not repeat
  // vertically.
  const int firstX = static_cast<int>(std::floor((centre.x - halfWidth / scale) / kTileSize));
  const int lastX = static_cast<int>(std::floor((centre.x + halfWidth / scale) / kTileSize));
  const int firstY =
      std::max(0, static_cast<int>(std::floor((centre.y - halfHeight / scale) / kTileSize)));
  const int lastY = std::min(
      tilesAcross - 1, static_cast<int>(std::floor((centre.y + halfHeight / scale) / kTileSize)));
  const bool dark = Theme::instance().scheme().dark();
  // Sharp tiles for screens with two device pixels per logical one.
  const bool doubleDensity = get_scale_factor() >= 2;

  for (int ty = firstY; ty <= lastY; ++ty) {
    for (int tx = firstX; tx <= lastX; ++tx) {
      // The remainder of a negative number is negative in C++, hence the second step: with 16
      // tiles across, -1 becomes 15.
      const int wrappedX = ((tx % tilesAcross) + tilesAcross) % tilesAcross;
      const auto image = tiles_.tile({dark, level, wrappedX, ty, doubleDensity});
      if (!image) continue;
      cr->save();
      // Placed by the unwrapped tx, so a repeated column appears beside the world's edge and not
      // on top of its original.
      cr->translate((tx * kTileSize - centre.x) * scale + halfWidth,
                    (ty * kTileSize - centre.y) * scale + halfHeight);
      // Dividing by the image's own size fits tiles of either density into the same square.
      cr->scale(size / image->get_width(), size / image->get_height());
      cr->set_source(image, 0, 0);
      // No hairline seams between neighbours at fractional positions.
      cairo_pattern_set_extend(cairo_get_source(cr->cobj()), CAIRO_EXTEND_PAD);
      cr->rectangle(0, 0, image->get_width(), image->get_height());
      cr->fill();
      cr->restore();
    }
  }
}

void WorldMapTile::drawMarker(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y) {
  const ColorScheme& scheme = Theme::instance().scheme();
  const Color color = values_.connected ? kStatusGood : scheme.primary;
  // The pulse value is 0 at rest, so no ring is drawn then. The ring comes first, under the halo
  // and dot.
  if (_mapCtrl.pulse() > 0) drawPulseRing(cr, x, y, color, _mapCtrl.pulse(), 0.35);
  drawFlatHalo(cr, x, y, color);
  drawMarkerDot(cr, x, y, color);
  if (const std::string label = markerLabel(values_); !label.empty()) {
    // The box's top is 30 - 12 = 18 below the point, clear of the halo's radius of 14.
    drawMarkerLabel(*this, cr, label, x, y + kLabelCentreBelow - kLabelBoxHeight / 2, scheme.dark(),
                    kLabelBoxHeight);
  }
}

}  // namespace app
