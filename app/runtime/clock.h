#pragma once
// All waits on time go through one Clock, so tests can swap in a manual clock
// and run the 1 s / 3 s / 4 s timers in microseconds, deterministically.
#include <chrono>
#include <cstdint>
#include <functional>
#include <unordered_map>

namespace app {

class Clock {
 public:
  using Duration = std::chrono::milliseconds;
  using TimePoint = std::chrono::steady_clock::time_point;
  using TimerId = std::uint64_t;

  virtual ~Clock() = default;
  virtual TimePoint now() const = 0;
  // Runs `fire` once after `delay`, on the main loop.
  virtual TimerId schedule(Duration delay, std::function<void()> fire) = 0;
  // Cancelling a fired or unknown timer does nothing.
  virtual void cancel(TimerId id) = 0;

  // The clock in force: the main-loop clock unless a test installed another.
  static Clock& current();
  // nullptr restores the main-loop clock.
  static void install(Clock* clock);
};

// GLib timeout sources on the default main context.
class MainLoopClock final : public Clock {
 public:
  TimePoint now() const override { return std::chrono::steady_clock::now(); }
  TimerId schedule(Duration delay, std::function<void()> fire) override;
  void cancel(TimerId id) override;

 private:
  struct Pending;
  static int onTimeout(void* data);
  TimerId next_ = 1;
  std::unordered_map<TimerId, unsigned> sources_;
};

}  // namespace app
