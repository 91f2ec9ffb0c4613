#include "app/services/singbox/traffic_monitor.h"

#include "app/services/singbox/singbox_clash_api.h"

namespace app {

TrafficMonitor::TrafficMonitor(SingboxClashApi& clash) : clash_(clash) {}

// Dropping the subscription stops its listeners before this object goes.
TrafficMonitor::~TrafficMonitor() = default;

void TrafficMonitor::start() {
  stop();
  subscription_ = clash_.subscribeTraffic([this](std::int64_t down, std::int64_t up) { publishSample(down, up); },
                                          [this] { onStreamEnded(); });
}

void TrafficMonitor::stop() {
  subscription_.reset();
  clash_.closeTraffic();
  traffic_.set(TrafficSnapshot{});
}

void TrafficMonitor::publishSample(std::int64_t down, std::int64_t up) {
  traffic_.set(TrafficSnapshot{.up = up, .down = down, .sequence = ++lastSequence_});
}

void TrafficMonitor::onStreamEnded() {
  traffic_.set(TrafficSnapshot{});
  subscription_.reset();
}

}  // namespace app
