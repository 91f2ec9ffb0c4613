#pragma once
// The client side of the running core's control API: switching the selected
// node, setting and reading the proxy mode, reading group state, running and
// reading latency tests, and the live traffic stream.
//
// Owned by the core service: every address is built from the service's Clash
// API address at the moment of the call, and every request carries the
// core's per-start secret when it has one.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/config/implementation_settings.h"
#include "app/runtime/request_queue.h"
#include "app/runtime/task.h"
#include "app/services/http/http_client.h"

namespace app {

// One listener's hold on the traffic stream. Dropping it cancels the stream:
// its listeners are not called again and its socket is closed.
class TrafficSubscription {
 public:
  using SampleListener = std::function<void(std::int64_t down, std::int64_t up)>;
  // The stream ended by itself: the socket closed, failed or never opened.
  using EndListener = std::function<void()>;

  struct State;
  explicit TrafficSubscription(std::shared_ptr<State> state) : state_(std::move(state)) {}
  ~TrafficSubscription();
  TrafficSubscription(const TrafficSubscription&) = delete;
  TrafficSubscription& operator=(const TrafficSubscription&) = delete;

 private:
  std::shared_ptr<State> state_;
};

class SingboxService;

class SingboxClashApi {
 public:
  explicit SingboxClashApi(const SingboxService& core) : core_(core) {}
  SingboxClashApi(const SingboxClashApi&) = delete;
  SingboxClashApi& operator=(const SingboxClashApi&) = delete;

  // Selects `tag` in the selector group; raises when the core cannot be
  // reached or refuses.
  Task<void> switchNode(std::string tag);
  // "rule" or "global"; raises like switchNode.
  Task<void> setClashMode(std::string mode);

  // Reading operations: nothing on any failure (logged), never raise.
  Task<std::optional<nlohmann::json>> fetchClashConfig();
  Task<std::optional<nlohmann::json>> fetchGroupInfo(std::string group);
  // The group's "now", trimmed; nothing when missing or blank.
  Task<std::optional<std::string>> fetchGroupNow(std::string group);
  // Latency look-ups and tests share one line of this many at a time: the
  // core answers a burst for thousands of nodes in turn instead of letting
  // most of it time out.
  static constexpr std::size_t kLatencyQueueWidth = 24;

  // A fresh latency test through the node, in milliseconds. `order` puts a
  // test the user asked for ahead of a gathering already waiting.
  Task<std::optional<std::int64_t>> measureNodeLatencyViaClashApi(
      std::string tag, std::chrono::milliseconds timeout,
      std::string testUrl = implementationSettings().connectivityTestUrl,
      RequestQueue::Order order = RequestQueue::Order::back);
  // The newest delay the core recorded for the node, when above 0.
  Task<std::optional<std::int64_t>> fetchNodeCachedLatency(std::string tag);

  // Opens the core's traffic WebSocket (replacing the open one) and reports
  // each sample as (down, up) until the stream ends or the returned handle
  // is dropped. Failures are logged and end the stream; they never reach
  // the listeners.
  std::unique_ptr<TrafficSubscription> subscribeTraffic(
      TrafficSubscription::SampleListener onSample, TrafficSubscription::EndListener onEnd);
  // Closes the open traffic socket, if any.
  void closeTraffic();

  // The client for requests to the core: direct (the desktop's proxy may
  // point at the core itself), 3 s to connect, 3 s for the answer to begin.
  HttpClient directHttpClient() const;
  Task<std::string> _httpGet(std::string uri);
  Task<void> _httpPut(std::string uri, nlohmann::json body);
  Task<void> _httpPatch(std::string uri, nlohmann::json body);

 private:
  std::string apiUrl(const std::string& path) const;
  // The core of this run only obeys requests that carry its secret.
  HttpFields authorization() const;

  const SingboxService& core_;
  // The stream whose socket is the open traffic socket; one at a time.
  std::weak_ptr<TrafficSubscription::State> openTrafficStream_;
  RequestQueue latencyQueue_{kLatencyQueueWidth};
  // The session of directHttpClient(), for the core run with this secret.
  mutable std::optional<HttpClient> client_;
  mutable std::string clientSecret_;
};

}  // namespace app
