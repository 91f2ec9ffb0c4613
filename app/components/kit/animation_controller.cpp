#include "app/components/kit/animation_controller.h"

#include <algorithm>
#include <cmath>

namespace app {

AnimationController::AnimationController(Gtk::Widget& host, double initial)
    : host_(host), value_(initial) {
  mapHandler_ = g_signal_connect(host_.gobj(), "map", G_CALLBACK(&AnimationController::onMap), this);
  unmapHandler_ = g_signal_connect(host_.gobj(), "unmap", G_CALLBACK(&AnimationController::onUnmap), this);
}

AnimationController::~AnimationController() {
  stop();
  // A controller that dies with its widget finds the C widget gone, and its
  // handlers with it.
  if (host_.gobj()) {
    g_signal_handler_disconnect(host_.gobj(), mapHandler_);
    g_signal_handler_disconnect(host_.gobj(), unmapHandler_);
  }
}

void AnimationController::forward(Duration duration, std::function<void()> done) {
  runTo(1, duration, std::move(done));
}

void AnimationController::reverse(Duration duration, std::function<void()> done) {
  runTo(0, duration, std::move(done));
}

void AnimationController::runTo(double target, Duration duration, std::function<void()> done) {
  stop();
  repeating_ = false;
  from_ = value_;
  target_ = target;
  // The duration is for the full way from 0 to 1: with 200 ms, going from 0.75 to 1 takes 50 ms.
  duration_ = std::chrono::duration_cast<Duration>(duration * std::abs(target - value_));
  done_ = std::move(done);
  start_ = Clock::current().now();
  // With no distance or no time, the value jumps and `done` runs before runTo returns.
  if (duration_.count() <= 0) {
    setValue(target);
    if (auto d = std::exchange(done_, nullptr)) d();
    return;
  }
  startTicking();
}

void AnimationController::repeat(Duration period) {
  stop();
  repeating_ = true;
  from_ = 0;
  target_ = 1;
  duration_ = period;
  start_ = Clock::current().now();
  setValue(0);
  startTicking();
}

void AnimationController::stop() {
  running_ = false;
  detachTick();
}

void AnimationController::setValue(double value) {
  value_ = value;
  if (tick_) tick_(value_);
}

void AnimationController::startTicking() {
  running_ = true;
  if (gtk_widget_get_mapped(host_.gobj())) attachTick();
}

void AnimationController::attachTick() {
  if (tickId_ == 0) {
    tickId_ = gtk_widget_add_tick_callback(host_.gobj(), &AnimationController::onFrame, this, nullptr);
  }
}

void AnimationController::detachTick() {
  // A controller that dies with its widget finds the C widget gone: GTK
  // dropped its tick callbacks when it was destroyed.
  if (tickId_ != 0 && host_.gobj()) gtk_widget_remove_tick_callback(host_.gobj(), tickId_);
  tickId_ = 0;
}

void AnimationController::onMap(GtkWidget*, gpointer self) {
  auto* controller = static_cast<AnimationController*>(self);
  if (controller->running_) controller->attachTick();
}

void AnimationController::onUnmap(GtkWidget*, gpointer self) {
  static_cast<AnimationController*>(self)->detachTick();
}

gboolean AnimationController::onFrame(GtkWidget*, GdkFrameClock*, gpointer self) {
  // Frames go on until stop() removes the callback. `self` may be gone after advance(), so it is
  // not touched again.
  static_cast<AnimationController*>(self)->advance();
  return G_SOURCE_CONTINUE;
}

void AnimationController::advance() {
  const double elapsed =
      std::chrono::duration<double, std::milli>(Clock::current().now() - start_).count();
  const double fraction = elapsed / static_cast<double>(duration_.count());
  if (repeating_) {
    // Keeps the fractional part: 2.25 periods give 0.25.
    setValue(fraction - std::floor(fraction));
    return;
  }
  if (fraction >= 1) {
    // Comes before `done`, so that a run started there keeps its own tick callback.
    stop();
    setValue(target_);
    // The callback may destroy this controller: nothing runs after it.
    if (auto d = std::exchange(done_, nullptr)) d();
    return;
  }
  setValue(from_ + (target_ - from_) * fraction);
}

}  // namespace app
