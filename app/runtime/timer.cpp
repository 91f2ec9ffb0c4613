#include "app/runtime/timer.h"

namespace app {

void Timer::start(Clock::Duration delay, std::function<void()> fire) {
  cancel();
  delay_ = delay;
  repeating_ = false;
  fire_ = std::move(fire);
  arm();
}

void Timer::startRepeating(Clock::Duration period, std::function<void()> fire) {
  cancel();
  delay_ = period;
  repeating_ = true;
  fire_ = std::move(fire);
  arm();
}

void Timer::arm() {
  clock_ = &Clock::current();
  id_ = clock_->schedule(delay_, [this] {
    id_ = 0;
    // The callback may cancel, restart or destroy this timer: re-arm first,
    // and run a copy so the stored function is never destroyed while running.
    if (repeating_) arm();
    auto fire = fire_;
    fire();
  });
}

void Timer::cancel() {
  if (id_ != 0 && clock_) clock_->cancel(id_);
  id_ = 0;
}

}  // namespace app
