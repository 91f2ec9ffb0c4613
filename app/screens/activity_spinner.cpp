#include "app/screens/activity_spinner.h"

#include <cmath>

#include "app/components/theme/curves.h"
#include "app/components/theme/theme.h"

namespace app {

namespace {
constexpr auto kTurn = std::chrono::milliseconds(1333);
constexpr double kStroke = 4;
// Arc lengths and the steady rotation per turn, in fractions of the circle.
constexpr double kMinArc = 0.03;
constexpr double kMaxGrowth = 0.72;
constexpr double kRotation = 0.5;
}  // namespace

ActivitySpinner::ActivitySpinner(double radius) : radius_(radius), animation_(*this) {
  set_size_request(static_cast<int>(2 * radius), static_cast<int>(2 * radius));
  set_halign(Gtk::ALIGN_CENTER);
  set_valign(Gtk::ALIGN_CENTER);
  Theme::instance().signal_changed().connect(sigc::mem_fun(*this, &ActivitySpinner::queue_draw));
  animation_.onTick([this](double t) { onTick(t); });
  animation_.repeat(kTurn);
}

void ActivitySpinner::onTick(double t) {
  if (t < phase_) ++turns_;
  phase_ = t;
  queue_draw();
}

bool ActivitySpinner::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  // The head runs ahead in the first half of a turn, the tail catches up in
  // the second; the whole arc turns steadily meanwhile.
  const double t = phase_;
  const double head = t < 0.5 ? applyCurve(Curve::EaseInOut, t * 2) : 1;
  const double tail = t < 0.5 ? 0 : applyCurve(Curve::EaseInOut, (t - 0.5) * 2);
  const double base = turns_ * (kMaxGrowth + kRotation) + t * kRotation;
  const double start = base + tail * kMaxGrowth;
  const double end = base + kMinArc + head * kMaxGrowth;

  const Color& color = Theme::instance().scheme().primary;
  const double cx = get_allocated_width() / 2.0;
  const double cy = get_allocated_height() / 2.0;
  cr->set_source_rgba(color.r, color.g, color.b, color.a);
  cr->set_line_width(kStroke);
  cr->set_line_cap(Cairo::LINE_CAP_ROUND);
  cr->arc(cx, cy, radius_ - kStroke / 2, 2 * M_PI * start - M_PI / 2, 2 * M_PI * end - M_PI / 2);
  cr->stroke();
  return true;
}

}  // namespace app
