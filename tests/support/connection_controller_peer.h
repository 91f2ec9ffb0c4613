#pragma once
// Sets the connection engine's state as its algorithms would, for view tests
// that must not run the engine; announce() then tells every view.
#include "app/services/connection/connection_controller.h"

namespace app {

class ConnectionControllerTestPeer {
 public:
  explicit ConnectionControllerTestPeer(ConnectionController& engine) : e_(engine) {}

  bool& loading() { return e_.loading_; }
  std::optional<std::string>& error() { return e_.error_; }
  std::optional<SubscribeData>& subscription() { return e_.subscribe_; }
  bool& reloading() { return e_.reloading_; }
  bool& coreRunning() { return e_.coreRunning_; }
  bool& systemProxy() { return e_.systemProxy_; }
  std::optional<std::string>& selectedNode() { return e_.selectedNode_; }
  ConnectionController::Tags& groupMembers() { return e_.groupMembers_; }
  ConnectionController::LatencyMap& latencies() { return e_.latencies_; }
  ConnectionController::GroupNowMap& groupNows() { return e_.groupNows_; }

  // Every signal, latencies for every tag known.
  void announce() {
    e_.subscriptionChanged_.emit();
    e_.connectionChanged_.emit();
    e_.selectionChanged_.emit();
    ConnectionController::Tags all = e_.groupMembers_;
    for (const auto& [tag, latency] : e_.latencies_) all.push_back(tag);
    e_.latenciesChanged_.emit(all);
    e_.locationChanged_.emit();
  }
  // Latency answers as the engine records them.
  void record(const ConnectionController::LatencyMap& answers) { e_.recordLatencies(answers); }
  // The gathering that follows the selector's answer, for the epoch in force.
  Task<void> gatherLatencies(ConnectionController::Tags tags) {
    return e_._fetchCachedLatencies(std::move(tags), e_.selectorEpoch_);
  }

 private:
  ConnectionController& e_;
};

}  // namespace app
