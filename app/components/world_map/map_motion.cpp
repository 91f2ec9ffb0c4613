/*
 * Drives the view and the marker's pulse with two controllers whose ticks both call `changed`. The
 * view is computed on demand from start_, target_ and the move's progress, where 1 means arrived.
 * follow() compares old and new values to choose between glide and jump and to start or stop the
 * pulse.
 */
#include "app/components/world_map/map_motion.h"

#include "app/components/theme/curves.h"

namespace app {

MapMotion::MapMotion(Gtk::Widget& host, MapView target, const WorldMapValues& values,
                     const std::function<void()>& changed)
    : _pulseCtrl(host), _moveCtrl(host, 1), start_(target), target_(target) {
  _pulseCtrl.onTick([changed](double) { changed(); });
  _moveCtrl.onTick([changed](double) { changed(); });
  wantPulse(pulseWanted(values));
}

void MapMotion::follow(const WorldMapValues& before, const WorldMapValues& after, MapView target) {
  const bool moved = before.latitude != after.latitude || before.longitude != after.longitude;
  if (moved) {
    if (hasLocation(before) && target != target_) {
      glideTo(target);
    } else {
      jumpTo(target);
    }
  }
  // A move during a running pulse leaves that run and its count as they are.
  if (moved || before.connected != after.connected) wantPulse(pulseWanted(after));
}

MapView MapMotion::view() const {
  return MapView::lerp(start_, target_, applyCurve(Curve::EaseInOutCubic, _moveCtrl.value()));
}

void MapMotion::jumpTo(MapView target) {
  _moveCtrl.stop();
  start_ = target_ = target;
  _moveCtrl.setValue(1);
}

void MapMotion::glideTo(MapView target) {
  // Read before target_ and the progress change, since view() depends on both; a glide interrupted
  // midway continues from where it is.
  start_ = view();
  target_ = target;
  _moveCtrl.setValue(0);
  _moveCtrl.forward(kMoveDuration);
}

void MapMotion::wantPulse(bool wanted) {
  if (wanted && !_pulseCtrl.running()) {
    pulseCount_ = 0;
    playPulse();
  } else if (!wanted && _pulseCtrl.running()) {
    _pulseCtrl.stop();
    _pulseCtrl.setValue(0);
  }
}

void MapMotion::playPulse() {
  _pulseCtrl.setValue(0);
  _pulseCtrl.forward(kPulseDuration, [this] { onPulseDone(); });
}

void MapMotion::onPulseDone() {
  if (++pulseCount_ < kPulsesPerRun) {
    playPulse();
    return;
  }
  pulseCount_ = 0;
  _pulseCtrl.setValue(0);
}

}  // namespace app
