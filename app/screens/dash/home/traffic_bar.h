#pragma once
// The usage bar of the subscription card: a rounded track and, from the
// left, a fill for the share used in a gradient of the usage colour.
#include <gtkmm.h>

#include "app/components/theme/color.h"

namespace app {

class TrafficBar : public Gtk::DrawingArea {
 public:
  explicit TrafficBar(double s);

  void setUsage(double percent, const Color& color);
  double percent() const { return percent_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  double percent_ = 0;
  Color color_;
};

}  // namespace app
