/*
 * Paints a five-bar meter from either a latency or a running animation. barColors() decides the
 * colours for both cases and on_draw() only places them, so the setters just store values and
 * queue a redraw. Loading wins over the latency, which is kept and shows again once loading ends.
 */
#include "app/components/kit/signal_bars.h"

#include <cmath>

#include "app/components/kit/rounded_path.h"
#include "app/components/theme/status_colors.h"
#include "app/components/theme/theme.h"

namespace app {

namespace {
constexpr double kBarWidth = 3;
constexpr double kGap = 1.5;
constexpr std::array<double, SignalBars::kBars> kHeights = {5, 7, 9, 11, 13};
constexpr double kRadius = 1;
// Five bars of 3 and four gaps of 1.5 make the width of 21; the tallest bar sets the height.
constexpr int kBoxWidth = 21, kBoxHeight = 13;
constexpr auto kWaitingPeriod = std::chrono::milliseconds(800);

const Color kUnlit = Color::fromArgb(0xFF9E9E9E).withAlpha(0.25);

Color levelColor(int level) {
  if (level >= 4) return kStatusGood;
  if (level >= 2) return kStatusFair;
  return kStatusPoor;
}

}  // namespace

SignalBars::SignalBars(std::optional<int> latency, bool loading)
    : latency_(latency), waiting_(*this) {
  set_has_window(false);
  set_size_request(kBoxWidth, kBoxHeight);
  set_valign(Gtk::ALIGN_CENTER);
  set_halign(Gtk::ALIGN_CENTER);
  waiting_.onTick([this](double) { queue_draw(); });
  Theme::instance().signal_changed().connect(sigc::mem_fun(*this, &Gtk::Widget::queue_draw));
  // Assistive tools read the meter as a level with the latency it shows.
  get_accessible()->set_role(Atk::ROLE_LEVEL_BAR);
  describe();
  setLoading(loading);
}

int SignalBars::levelFor(std::optional<int> latency) {
  if (!latency || *latency < 0) return 0;
  if (*latency < 200) return 5;
  if (*latency < 500) return 4;
  if (*latency < 1000) return 3;
  if (*latency < 1500) return 2;
  return 1;
}

void SignalBars::setLatency(std::optional<int> latency) {
  if (latency == latency_) return;
  latency_ = latency;
  describe();
  queue_draw();
}

void SignalBars::describe() {
  get_accessible()->set_description(latency_ && *latency_ > 0 ? std::to_string(*latency_) + " ms" : "");
}

void SignalBars::setLoading(bool loading) {
  loading_ = loading;
  if (loading) {
    // A repeated call while loading leaves the running animation alone, so the pattern does not
    // jump back to its start.
    if (!waiting_.running()) waiting_.repeat(kWaitingPeriod);
  } else {
    waiting_.stop();
    waiting_.setValue(0);
  }
  queue_draw();
}

SignalBars::BarColors SignalBars::barColors() const {
  BarColors colors;
  colors.fill(kUnlit);
  if (loading_) {
    // At phase 0.5 this gives bar 2. The remainder matters at phase 1, where 5 would be past the
    // last bar and becomes 0.
    const int k = static_cast<int>(std::floor(kBars * waiting_.value())) % kBars;
    const Color& primary = Theme::instance().scheme().primary;
    colors[k] = primary;
    // Wraps round, so the last bar is paired with the first.
    colors[(k + 1) % kBars] = primary;
    return colors;
  }
  const int level = levelFor(latency_);
  // All lit bars share the colour of the level: 300 ms is level 4, so four bars are good and the
  // fifth stays unlit.
  for (int i = 0; i < level; ++i) colors[i] = levelColor(level);
  return colors;
}

bool SignalBars::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double left = std::round((get_allocated_width() - kBoxWidth) / 2.0);
  const double top = std::round((get_allocated_height() - kBoxHeight) / 2.0);
  const BarColors colors = barColors();
  for (int i = 0; i < kBars; ++i) {
    const double x = left + i * (kBarWidth + kGap);
    // Shorter bars start lower to share one baseline: the first, 5 high, begins 8 below the top of
    // the box.
    roundedRectangle(cr, x, top + kBoxHeight - kHeights[i], kBarWidth, kHeights[i], kRadius);
    cr->set_source_rgba(colors[i].r, colors[i].g, colors[i].b, colors[i].a);
    cr->fill();
  }
  return true;
}

}  // namespace app
