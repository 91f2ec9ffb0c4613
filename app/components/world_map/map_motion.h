#pragma once
// What moves on either world map: the view gliding to a new exit location
// (1200 ms, ease-in-out-cubic) and the marker's pulse (2 s, played three
// times whenever a located exit becomes protected or moves, then at rest).
#include <gtkmm.h>

#include <functional>

#include "app/components/kit/animation_controller.h"
#include "app/components/world_map/map_view.h"
#include "app/components/world_map/world_map_values.h"

namespace app {

class MapMotion {
 public:
  static constexpr auto kMoveDuration = std::chrono::milliseconds(1200);
  static constexpr auto kPulseDuration = std::chrono::seconds(2);
  static constexpr int kPulsesPerRun = 3;

  // Starts at `target`, pulsing when `values` want it. `changed` runs on
  // every animation step.
  MapMotion(Gtk::Widget& host, MapView target, const WorldMapValues& values,
            const std::function<void()>& changed);

  // After the values changed from `before` to `after`: a new location is
  // glided to from the view shown now when a location was already shown,
  // else jumped to; the pulse starts or stops as the values want.
  void follow(const WorldMapValues& before, const WorldMapValues& after, MapView target);

  // The view shown now.
  MapView view() const;
  const MapView& target() const { return target_; }
  bool moving() const { return _moveCtrl.running(); }

  // 0..1 through the current pulse; 0 at rest.
  double pulse() const { return _pulseCtrl.value(); }
  bool pulsing() const { return _pulseCtrl.running(); }

 private:
  void jumpTo(MapView target);
  void glideTo(MapView target);
  void wantPulse(bool wanted);
  void playPulse();
  void onPulseDone();

  AnimationController _pulseCtrl;
  AnimationController _moveCtrl;
  int pulseCount_ = 0;
  MapView start_, target_;
};

}  // namespace app
