#pragma once
// Driving the real GLib main loop from a test.
#include <chrono>
#include <functional>

namespace testing_support {

// Runs the default main context until `done` holds or the deadline passes;
// returns whether it holds.
bool pumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds deadline = std::chrono::seconds(10));

// Runs the default main context for a while (for "nothing happens" checks).
void pumpFor(std::chrono::milliseconds duration);

}  // namespace testing_support
