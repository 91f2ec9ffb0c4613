/*
 * Runs the default GLib context one iteration at a time until a condition or a deadline ends the
 * wait.
 */
#include "tests/support/loop.h"

#include <glib.h>

namespace testing_support {

bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    // The condition is tested first, so one that already holds succeeds even with a zero deadline.
    if (std::chrono::steady_clock::now() >= end) return false;
    // A short wake-up so the deadline is honoured even on an idle loop.
    GSource* tick = g_timeout_source_new(10);
    g_source_set_callback(tick, [](gpointer) { return G_SOURCE_REMOVE; }, nullptr, nullptr);
    g_source_attach(tick, nullptr);
    g_main_context_iteration(nullptr, TRUE);
    // Another source may have ended the iteration; without this, unfired ticks would pile up.
    g_source_destroy(tick);
    g_source_unref(tick);
  }
  return true;
}

void pumpFor(std::chrono::milliseconds duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  // The extra second lets the condition, not the deadline, end the wait.
  pumpUntil([&] { return std::chrono::steady_clock::now() >= end; },
            duration + std::chrono::seconds(1));
}

}  // namespace testing_support
