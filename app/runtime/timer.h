#pragma once
// A cancellable one-shot or repeating timer owned by a screen or service;
// destroying it cancels it, so a callback never outlives its owner.
#include <functional>

#include "app/runtime/clock.h"

namespace app {

class Timer {
 public:
  Timer() = default;
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  ~Timer() { cancel(); }

  // Replaces a running timer.
  void start(Clock::Duration delay, std::function<void()> fire);
  // Fires every `period` until cancelled.
  void startRepeating(Clock::Duration period, std::function<void()> fire);
  void cancel();
  bool active() const { return id_ != 0; }

 private:
  void arm();

  Clock::TimerId id_ = 0;
  Clock* clock_ = nullptr;
  Clock::Duration delay_{};
  bool repeating_ = false;
  std::function<void()> fire_;
};

}  // namespace app
