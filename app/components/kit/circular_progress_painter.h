#pragma once
// The progress ring of the subscription cards: a full track circle and, over
// it, an arc from the top clockwise for the share done, both with round ends.
// The ring fills the widget's width; give it a square size.
#include <gtkmm.h>

#include "app/components/theme/color.h"

namespace app {

class CircularProgressPainter : public Gtk::DrawingArea {
 public:
  CircularProgressPainter(double progress, const Color& color, const Color& backgroundColor,
                          double strokeWidth);

  // Repaints only when something that shows changed.
  void setProgress(double progress);
  void setColors(const Color& color, const Color& backgroundColor);
  double progress() const { return progress_; }

  // The ring of a `width` × `height` area (centre of the area, radius
  // (width − strokeWidth) / 2); a progress beyond 0..1 is clamped.
  static void paint(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height,
                    double progress, const Color& color, const Color& backgroundColor,
                    double strokeWidth);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  double progress_;
  Color color_, backgroundColor_;
  double strokeWidth_;
};

}  // namespace app
