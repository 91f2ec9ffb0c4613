#pragma once
// A clock that stands still until the test advances it; installed for the
// test's lifetime, it makes every timer of the app deterministic.
#include <map>
#include <utility>

#include "app/runtime/clock.h"

namespace testing_support {

class ManualClock final : public app::Clock {
 public:
  ManualClock();
  ~ManualClock() override;

  TimePoint now() const override { return now_; }
  TimerId schedule(Duration delay, std::function<void()> fire) override;
  void cancel(TimerId id) override;

  // Moves time forward, firing every timer that falls due, in order of due
  // time (timers scheduled by those callbacks included).
  void advance(Duration by);
  std::size_t pendingTimers() const { return timers_.size(); }

 private:
  TimePoint now_{};
  TimerId next_ = 1;
  // Keyed by (due time, id) so equal due times fire in scheduling order.
  std::map<std::pair<TimePoint, TimerId>, std::function<void()>> timers_;
};

}  // namespace testing_support
