#pragma once
// co_await nextIteration(): lets the main loop run once (drawing, input)
// before the coroutine goes on.
#include <glib.h>

#include <coroutine>

namespace app {

class NextIterationAwaiter {
 public:
  NextIterationAwaiter() = default;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const noexcept {
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer d) {
          std::coroutine_handle<>::from_address(d).resume();
          return G_SOURCE_REMOVE;
        },
        h.address(), nullptr);
  }
  void await_resume() const noexcept {}
};

inline NextIterationAwaiter nextIteration() { return {}; }

}  // namespace app
