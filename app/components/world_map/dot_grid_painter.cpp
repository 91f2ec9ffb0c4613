/*
 * Draws the land dots once into an off-screen surface by asking the land mask about each grid
 * point, then copies that surface to the widget until the scene changes.
 */
#include "app/components/world_map/dot_grid_painter.h"

#include <cmath>

#include "app/components/world_map/dot_projection.h"
#include "app/components/world_map/land_mask.h"

namespace app {

void _DotGridPainter::paint(const Cairo::RefPtr<Cairo::Context>& cr, const DotGridScene& scene) {
  if (scene.width <= 0 || scene.height <= 0) return;
  if (!picture_ || drawn_ != scene) {
    picture_ = Cairo::Surface::create(cr->get_target(), Cairo::CONTENT_COLOR_ALPHA, scene.width,
                                      scene.height);
    drawDots(Cairo::Context::create(picture_), scene);
    drawn_ = scene;
  }
  // The picture is the widget's size: dots past its edges are cut off.
  cr->set_source(picture_, 0, 0);
  cr->paint();
}

void _DotGridPainter::drawDots(const Cairo::RefPtr<Cairo::Context>& cr, const DotGridScene& scene) {
  const LandMask& land = LandMask::world();
  const DotProjection projection(scene.view, scene.verticalOffset, scene.width, scene.height);
  const int rows = static_cast<int>(std::ceil(scene.height / kSpacing));
  const int columns = static_cast<int>(std::ceil(scene.width / kSpacing));
  // Rounding up and including the last index covers dots centred past the edge: at width 102
  // column 13 sits at x = 104, and its radius of 2.4 reaches back to 101.6.
  for (int i = 0; i <= rows; ++i) {
    const double y = kSpacing * i;
    const double latitude = projection.latitudeAt(y);
    for (int j = 0; j <= columns; ++j) {
      const double x = kSpacing * j;
      if (!land.isLandAt(latitude, projection.longitudeAt(x))) continue;
      // Without a new sub-path, cairo would join each arc to the previous dot with a line. All
      // dots form one path, filled once below.
      cr->begin_new_sub_path();
      cr->arc(x, y, kDotRadius, 0, 2 * M_PI);
    }
  }
  cr->set_source_rgba(scene.color.r, scene.color.g, scene.color.b, scene.color.a);
  cr->fill();
}

}  // namespace app
