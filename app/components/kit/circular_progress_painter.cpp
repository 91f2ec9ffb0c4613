/*
 * Draws a share as an arc over a full circle. The setters store new values and queue a redraw,
 * on_draw hands the stored state to paint, and paint is static and uses only its arguments, so it
 * can also draw on a Cairo context without a widget.
 */
#include "app/components/kit/circular_progress_painter.h"

#include <algorithm>
#include <cmath>

namespace app {

CircularProgressPainter::CircularProgressPainter(double progress, const Color& color,
                                                 const Color& backgroundColor, double strokeWidth)
    : progress_(progress),
      color_(color),
      backgroundColor_(backgroundColor),
      strokeWidth_(strokeWidth) {
  set_has_window(false);
}

void CircularProgressPainter::setProgress(double progress) {
  if (progress == progress_) return;
  progress_ = progress;
  queue_draw();
}

void CircularProgressPainter::setColors(const Color& color, const Color& backgroundColor) {
  if (color == color_ && backgroundColor == backgroundColor_) return;
  color_ = color;
  backgroundColor_ = backgroundColor;
  queue_draw();
}

void CircularProgressPainter::paint(const Cairo::RefPtr<Cairo::Context>& cr, double width,
                                    double height, double progress, const Color& color,
                                    const Color& backgroundColor, double strokeWidth) {
  const double cx = width / 2, cy = height / 2;
  // The stroke lies half on each side of the path. For a width of 60 and a stroke of 6 the radius
  // is 27, so the outer edge at 27 + 3 = 30 just touches the sides. Height only places the centre.
  const double radius = (width - strokeWidth) / 2;
  if (radius <= 0) return;
  cr->save();
  cr->set_line_width(strokeWidth);
  cr->set_line_cap(Cairo::LINE_CAP_ROUND);

  cr->begin_new_path();
  cr->arc(cx, cy, radius, 0, 2 * M_PI);
  cr->set_source_rgba(backgroundColor.r, backgroundColor.g, backgroundColor.b, backgroundColor.a);
  cr->stroke();

  // Round caps can leave a dot even on an arc of no length, so a progress of 0 or less draws the
  // track alone.
  if (progress > 0) {
    // Cairo's angle 0 points right and angles grow clockwise, so -π/2 is the top. A progress of
    // 0.25 sweeps π/2 and ends at the right.
    const double start = -M_PI / 2;
    const double sweep = std::clamp(progress, 0.0, 1.0) * 2 * M_PI;
    cr->begin_new_path();
    cr->arc(cx, cy, radius, start, start + sweep);
    cr->set_source_rgba(color.r, color.g, color.b, color.a);
    cr->stroke();
  }
  cr->restore();
}

bool CircularProgressPainter::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  paint(cr, get_allocated_width(), get_allocated_height(), progress_, color_, backgroundColor_,
        strokeWidth_);
  return true;
}

}  // namespace app
