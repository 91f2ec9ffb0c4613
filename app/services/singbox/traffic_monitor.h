#pragma once
// Keeps the running core's traffic stream open and publishes one tick per
// sample; the core service starts it after a connect and stops it with the
// core.
#include <cstdint>

#include "app/runtime/observable.h"

namespace app {

// One published traffic sample. Every sample gets a new sequence number, so
// two samples with equal figures still reach the listeners; the default
// value (sequence 0) is the empty snapshot published while idle.
struct TrafficSnapshot {
  std::int64_t up = 0;
  std::int64_t down = 0;
  std::uint64_t sequence = 0;

  bool empty() const { return sequence == 0; }
  bool operator==(const TrafficSnapshot&) const = default;
};

class TrafficMonitor {
 public:
  // Restarts the subscription to the core's traffic stream.
  static void start();
  // Cancels the subscription, closes the socket without waiting for it and
  // publishes the empty snapshot.
  static void stop();
  static Observable<TrafficSnapshot>& traffic();
};

}  // namespace app
