#pragma once
// A latency test as the Clash API runs it: an HTTP GET of the test address,
// timed until the answer's head arrives. The stand-in does not speak the
// nodes' protocols, so every test goes directly to the address.
#include <gio/gio.h>

#include <chrono>
#include <string>

#include "app/runtime/task.h"

namespace standin_core {

struct DelayOutcome {
  enum class Kind { kMeasured, kTimedOut, kFailed };
  Kind kind = Kind::kFailed;
  int delayMs = 0;  // kMeasured only; at least 1
};

// Any HTTP answer counts, whatever its status. Cancelling `cancel` ends the
// test early as failed.
app::Task<DelayOutcome> probeDelay(std::string url, std::chrono::milliseconds timeout,
                                   GCancellable* cancel);

}  // namespace standin_core
