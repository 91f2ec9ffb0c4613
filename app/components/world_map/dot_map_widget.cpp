/*
 * Draws the map and its marker from a set of values and a moving view. update() swaps in new
 * values and gives the motion object both the old and the new ones, together with the view to head
 * for. on_draw() paints the land for the current view and then, when there is a location, the
 * marker over it. Both use the same view, offset and size, so the marker keeps its place on the
 * map while the view moves.
 */
#include "app/components/world_map/dot_map_widget.h"

#include "app/components/theme/curves.h"
#include "app/components/theme/status_colors.h"
#include "app/components/theme/theme.h"
#include "app/components/world_map/dot_projection.h"
#include "app/components/world_map/marker_label.h"
#include "app/components/world_map/marker_shapes.h"

namespace app {
namespace {
constexpr double kLabelGap = 22;
}  // namespace

// motion_ is built from values_, which works because the class declares values_ first; members are
// initialised in declaration order.
_DotMapWidget::_DotMapWidget(WorldMapValues values)
    : values_(std::move(values)),
      motion_(*this, targetFor(values_), values_, [this] { queue_draw(); }) {
  // Drawn into the parent's window, so a rounded card around it clips it.
  set_has_window(false);
  set_hexpand(true);
  set_vexpand(true);
  // mem_fun on a widget is tracked by sigc, so this connection ends with the widget and needs no
  // disconnect.
  Theme::instance().signal_changed().connect(sigc::mem_fun(*this, &Gtk::Widget::queue_draw));
}

MapView _DotMapWidget::targetFor(const WorldMapValues& values) {
  if (!hasLocation(values)) return {kDefaultLatitude, kDefaultLongitude, kWorldZoom};
  return {*values.latitude, *values.longitude, kLocatedZoom};
}

void _DotMapWidget::update(WorldMapValues values) {
  const WorldMapValues before = std::exchange(values_, std::move(values));
  motion_.follow(before, values_, targetFor(values_));
  queue_draw();
}

std::optional<std::pair<double, double>> _DotMapWidget::markerCentre() const {
  if (!hasLocation(values_)) return std::nullopt;
  const DotProjection projection(motion_.view(), values_.verticalOffset, get_allocated_width(),
                                 get_allocated_height());
  return std::pair{projection.markerX(), projection.markerY()};
}

bool _DotMapWidget::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const ColorScheme& scheme = Theme::instance().scheme();
  // The colour is part of the scene, so a theme fade that changes it also redraws the cached grid.
  grid_.paint(cr, {motion_.view(), values_.verticalOffset, get_allocated_width(),
                   get_allocated_height(), scheme.primary.withAlpha(scheme.dark() ? 0.5 : 0.1)});
  if (const auto centre = markerCentre()) drawMarker(cr, centre->first, centre->second);
  return true;
}

void _DotMapWidget::drawMarker(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y) {
  const ColorScheme& scheme = Theme::instance().scheme();
  const Color color = values_.connected ? kStatusGood : scheme.primary;
  // Painted from back to front: ring, halo, dot, label. At pulse 0 the ring is left out.
  if (motion_.pulse() > 0) {
    drawPulseRing(cr, x, y, color, applyCurve(Curve::EaseOut, motion_.pulse()), 0.3);
  }
  drawSoftHalo(cr, x, y, color);
  drawMarkerDot(cr, x, y, color);
  if (const std::string label = markerLabel(values_); !label.empty()) {
    drawMarkerLabel(*this, cr, label, x, y + kLabelGap, scheme.dark());
  }
}

}  // namespace app
