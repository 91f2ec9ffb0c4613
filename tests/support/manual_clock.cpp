/*
 * Holds virtual time and an ordered map of timers, and is the installed app clock while it lives;
 * time moves and callbacks run only inside advance.
 */
#include "tests/support/manual_clock.h"

namespace testing_support {

ManualClock::ManualClock() { app::Clock::install(this); }
ManualClock::~ManualClock() { app::Clock::install(nullptr); }

app::Clock::TimerId ManualClock::schedule(Duration delay, std::function<void()> fire) {
  TimerId id = next_++;
  timers_.emplace(std::make_pair(now_ + delay, id), std::move(fire));
  return id;
}

void ManualClock::cancel(TimerId id) {
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    if (it->first.second == id) {
      timers_.erase(it);
      return;
    }
  }
}

void ManualClock::advance(Duration by) {
  const TimePoint end = now_ + by;
  while (!timers_.empty() && timers_.begin()->first.first <= end) {
    // Taken out before it fires, so the callback may schedule or cancel freely. Advancing 100 ms
    // over a timer that re-arms every 30 ms fires it at 30, 60 and 90.
    auto node = timers_.extract(timers_.begin());
    now_ = node.key().first;
    node.mapped()();
  }
  now_ = end;
}

}  // namespace testing_support
