#pragma once
// The latency meter of the node list: five bottom-aligned bars (heights 5 to
// 13) in a 21 × 13 box. The latency picks how many light up and in which
// colour; while a test runs, two neighbouring bars in the primary colour
// walk across the meter every 800 ms.
#include <gtkmm.h>

#include <array>
#include <optional>

#include "app/components/kit/animation_controller.h"
#include "app/components/theme/color.h"

namespace app {

class SignalBars : public Gtk::DrawingArea {
 public:
  static constexpr int kBars = 5;
  using BarColors = std::array<Color, kBars>;

  // `latency` in milliseconds; none when unknown or failed.
  explicit SignalBars(std::optional<int> latency, bool loading = false);

  void setLatency(std::optional<int> latency);
  void setLoading(bool loading);
  bool loading() const { return loading_; }
  std::optional<int> latency() const { return latency_; }
  // The waiting pattern's phase, 0..1.
  double waitingPhase() const { return waiting_.value(); }

  // 5 below 200 ms, 4 below 500, 3 below 1000, 2 below 1500, else 1; 0 for
  // none (a negative latency is no measurement either).
  static int levelFor(std::optional<int> latency);
  // The bars' colours, left to right, as they are drawn now.
  BarColors barColors() const;

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  void describe();

  std::optional<int> latency_;
  bool loading_ = false;
  AnimationController waiting_;
};

}  // namespace app
