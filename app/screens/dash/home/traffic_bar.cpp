/*
 * Paints a usage share as a rounded bar with Cairo. setUsage keeps the clamped share and the
 * colour and asks for a redraw; on_draw then paints the track over the whole allocation and the
 * fill over its left part.
 */
#include "app/screens/dash/home/traffic_bar.h"

#include <algorithm>
#include <cmath>

#include "app/components/kit/rounded_path.h"
#include "app/components/theme/theme.h"

namespace app {

TrafficBar::TrafficBar(double s) {
  set_has_window(false);
  set_size_request(-1, static_cast<int>(std::lround(7 * s)));
  set_hexpand(true);
}

void TrafficBar::setUsage(double percent, const Color& color) {
  percent_ = std::clamp(percent, 0.0, 1.0);
  color_ = color;
  queue_draw();
}

bool TrafficBar::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double width = get_allocated_width();
  const double height = get_allocated_height();
  const bool dark = Theme::instance().scheme().dark();
  roundedRectangle(cr, 0, 0, width, height, 6);
  cr->set_source_rgba(dark ? 1 : 0, dark ? 1 : 0, dark ? 1 : 0, dark ? 0.08 : 0.06);
  cr->fill();
  const double filled = width * percent_;
  if (filled <= 0) return true;
  // The gradient spans the filled part, not the whole bar, so full strength is reached at the
  // fill's right end: at 0.25 of 200 px it runs from 0 to 50.
  auto gradient = Cairo::LinearGradient::create(0, 0, filled, 0);
  gradient->add_color_stop_rgba(0, color_.r, color_.g, color_.b, 0.7);
  gradient->add_color_stop_rgba(1, color_.r, color_.g, color_.b, 1);
  roundedRectangle(cr, 0, 0, filled, height, 6);
  cr->set_source(gradient);
  cr->fill();
  return true;
}

}  // namespace app
