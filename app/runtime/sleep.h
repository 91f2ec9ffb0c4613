#pragma once
// co_await sleep(3s): resumes after the delay on the current Clock.
#include "app/runtime/clock.h"
#include "app/runtime/deferred.h"

namespace app {

class SleepAwaiter {
 public:
  explicit SleepAwaiter(Clock::Duration delay) : delay_(delay) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const {
    Clock::current().schedule(delay_, [h] { h.resume(); });
  }
  void await_resume() const noexcept {}

 private:
  Clock::Duration delay_;
};

inline SleepAwaiter sleep(Clock::Duration delay) { return SleepAwaiter(delay); }

}  // namespace app
