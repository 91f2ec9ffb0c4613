#include "app/services/singbox/traffic_monitor.h"

#include <memory>

#include "app/services/singbox/singbox_clash_api.h"

namespace app {
namespace {

struct MonitorState {
  Observable<TrafficSnapshot> traffic;
  std::unique_ptr<TrafficSubscription> subscription;
  std::uint64_t lastSequence = 0;
};

// Never destroyed: a subscription must not be torn down after the main loop
// and the socket it holds are gone at exit.
MonitorState& monitor() {
  static auto* state = new MonitorState;
  return *state;
}

void publishSample(std::int64_t down, std::int64_t up) {
  MonitorState& state = monitor();
  state.traffic.set(TrafficSnapshot{.up = up, .down = down, .sequence = ++state.lastSequence});
}

void onStreamEnded() {
  MonitorState& state = monitor();
  state.traffic.set(TrafficSnapshot{});
  state.subscription.reset();
}

}  // namespace

void TrafficMonitor::start() {
  stop();
  monitor().subscription = SingboxClashApi::subscribeTraffic(publishSample, onStreamEnded);
}

void TrafficMonitor::stop() {
  MonitorState& state = monitor();
  state.subscription.reset();
  SingboxClashApi::closeTraffic();
  state.traffic.set(TrafficSnapshot{});
}

Observable<TrafficSnapshot>& TrafficMonitor::traffic() {
  return monitor().traffic;
}

}  // namespace app
