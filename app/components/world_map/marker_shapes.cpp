/*
 * Paints the marker's parts as separate circles around one point. Each function sets its own
 * source and leaves no path behind, so the caller's order alone decides what lies on top.
 */
#include "app/components/world_map/marker_shapes.h"

#include <cmath>

namespace app {
namespace {

void fillCircle(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double radius) {
  // Keeps the arc from being joined by a line to a current point left on the context.
  cr->begin_new_sub_path();
  cr->arc(x, y, radius, 0, 2 * M_PI);
  cr->fill();
}

void useColor(const Cairo::RefPtr<Cairo::Context>& cr, const Color& color, double opacity) {
  cr->set_source_rgba(color.r, color.g, color.b, opacity);
}

}  // namespace

void drawPulseRing(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, const Color& color,
                   double spread, double opacity) {
  cr->begin_new_sub_path();
  // Halfway, at spread 0.5, the radius is 6 + 13 = 19 and the opacity half of that given.
  cr->arc(x, y, kMarkerDotRadius + 26 * spread, 0, 2 * M_PI);
  cr->set_line_width(2);
  useColor(cr, color, (1 - spread) * opacity);
  cr->stroke();
}

void drawSoftHalo(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, const Color& color) {
  constexpr double kRadius = 16;
  auto glow = Cairo::RadialGradient::create(x, y, 0, x, y, kRadius);
  glow->add_color_stop_rgba(0.3, color.r, color.g, color.b, 0.2);
  glow->add_color_stop_rgba(1, color.r, color.g, color.b, 0);
  cr->set_source(glow);
  // The circle ends where the gradient reaches zero opacity, so no edge shows.
  fillCircle(cr, x, y, kRadius);
}

void drawFlatHalo(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, const Color& color) {
  useColor(cr, color, 0.18);
  fillCircle(cr, x, y, 14);
}

void drawMarkerDot(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y,
                   const Color& color) {
  useColor(cr, color, 1);
  fillCircle(cr, x, y, kMarkerDotRadius);
}

}  // namespace app
