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
  // Every dot sits on a whole pixel of the grid and looks the same: one dot
  // is drawn into a grid-sized tile, and each run of land cells along a row
  // is filled with that tile repeated. Thousands of small arcs in one path
  // cost the first frame of the map ten times as much.
  const auto tile = Cairo::Surface::create(cr->get_target(), Cairo::CONTENT_COLOR_ALPHA, kSpacing, kSpacing);
  const auto dot = Cairo::Context::create(tile);
  dot->arc(kSpacing / 2, kSpacing / 2, kDotRadius, 0, 2 * M_PI);
  dot->set_source_rgba(scene.color.r, scene.color.g, scene.color.b, scene.color.a);
  dot->fill();

  const LandMask& land = LandMask::world();
  const DotProjection projection(scene.view, scene.verticalOffset, scene.width, scene.height);
  const int rows = static_cast<int>(std::ceil(scene.height / kSpacing));
  const int columns = static_cast<int>(std::ceil(scene.width / kSpacing));
  const double half = kSpacing / 2;
  for (int i = 0; i <= rows; ++i) {
    const double y = kSpacing * i;
    const double latitude = projection.latitudeAt(y);
    int runStart = -1;
    for (int j = 0; j <= columns + 1; ++j) {
      const bool isLand = j <= columns && land.isLandAt(latitude, projection.longitudeAt(kSpacing * j));
      if (isLand && runStart < 0) runStart = j;
      if (isLand || runStart < 0) continue;
      cr->rectangle(kSpacing * runStart - half, y - half, kSpacing * (j - runStart), kSpacing);
      runStart = -1;
    }
  }
  // The tile's centre on every grid point.
  cr->set_source(tile, -half, -half);
  Cairo::RefPtr<Cairo::SurfacePattern>::cast_dynamic(cr->get_source())->set_extend(Cairo::EXTEND_REPEAT);
  cr->fill();
}

}  // namespace app
