#pragma once
// Keeps the running core's traffic stream open and publishes one tick per
// sample; the core service starts it after a connect and stops it with the
// core.
#include <cstdint>
#include <memory>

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

class SingboxClashApi;
class TrafficSubscription;

class TrafficMonitor {
 public:
  explicit TrafficMonitor(SingboxClashApi& clash);
  ~TrafficMonitor();
  TrafficMonitor(const TrafficMonitor&) = delete;
  TrafficMonitor& operator=(const TrafficMonitor&) = delete;

  // Restarts the subscription to the core's traffic stream.
  void start();
  // Cancels the subscription, closes the socket without waiting for it and
  // publishes the empty snapshot.
  void stop();
  Observable<TrafficSnapshot>& traffic() { return traffic_; }

 private:
  void publishSample(std::int64_t down, std::int64_t up);
  void onStreamEnded();

  SingboxClashApi& clash_;
  Observable<TrafficSnapshot> traffic_;
  std::unique_ptr<TrafficSubscription> subscription_;
  std::uint64_t lastSequence_ = 0;
};

}  // namespace app
