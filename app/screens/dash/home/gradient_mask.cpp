/*
 * Paints two vertical gradients in the page colour over whatever lies beneath: solid to clear
 * across the top band, then clear to solid down to the bottom edge. The colour is read from the
 * theme at each draw, so a theme change needs no more than a queued redraw.
 */
#include "app/screens/dash/home/gradient_mask.h"

#include <algorithm>

#include "app/components/theme/color.h"
#include "app/components/theme/theme.h"

namespace app {

namespace {
constexpr double kTopBand = 80;
}  // namespace

GradientMask::GradientMask() {
  set_has_window(false);
  set_can_focus(false);
  Theme::instance().signal_changed().connect(sigc::mem_fun(*this, &GradientMask::queue_draw));
}

bool GradientMask::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const Color c = Theme::instance().scheme().dark() ? Color::fromArgb(0xFF0F0F0F) : Color::fromArgb(0xFFF2F2F7);
  const double width = get_allocated_width();
  const double height = get_allocated_height();
  // Below the top band: one share clear, then three shares returning to c.
  const double share = std::max(0.0, (height - kTopBand) / 4);

  auto top = Cairo::LinearGradient::create(0, 0, 0, kTopBand);
  top->add_color_stop_rgba(0, c.r, c.g, c.b, 1);
  top->add_color_stop_rgba(1, c.r, c.g, c.b, 0);
  cr->rectangle(0, 0, width, kTopBand);
  cr->set_source(top);
  cr->fill();

  // At height 480 the share is 100: the lower gradient starts at 180, reaches 0.7 at 330 and is
  // solid at 480.
  const double lower = kTopBand + share;
  auto bottom = Cairo::LinearGradient::create(0, lower, 0, height);
  bottom->add_color_stop_rgba(0, c.r, c.g, c.b, 0);
  bottom->add_color_stop_rgba(0.5, c.r, c.g, c.b, 0.7);
  bottom->add_color_stop_rgba(1, c.r, c.g, c.b, 1);
  cr->rectangle(0, lower, width, height - lower);
  cr->set_source(bottom);
  cr->fill();
  return true;
}

}  // namespace app
