#include "app/services/singbox/singbox_clash_api.h"

#include <glib.h>

#include "app/models/json_read.h"
#include "app/models/text_trim.h"
#include "app/platform/format_error.h"
#include "app/runtime/gio_async.h"
#include "app/services/http/web_socket.h"
#include "app/services/log/app_logger.h"
#include "app/services/singbox/protocols/proto_utils.h"
#include "app/services/singbox/singbox_config_builder.h"
#include "app/services/singbox/singbox_service.h"

namespace app {

// Once the connecting coroutine has finished, the handle is the only lasting owner: the socket's
// listeners and openTrafficStream hold weak references. `over` goes from false to true once and is
// never set back.
struct TrafficSubscription::State {
  SampleListener onSample;
  EndListener onEnd;
  // Lets the handle's destructor abort a connection attempt that is still under way.
  std::unique_ptr<GCancellable, GObjectUnref> connecting{g_cancellable_new()};
  std::unique_ptr<WebSocket> socket;
  // Cancelled or ended: no listener runs again.
  bool over = false;
};

namespace {

using StreamState = TrafficSubscription::State;

constexpr std::chrono::seconds kConnectWait{3};
constexpr std::chrono::seconds kAnswerWait{3};
constexpr std::chrono::seconds kTotalWait{10};
// The proxy list of a large subscription fits many times over.
constexpr std::size_t kMaxAnswerBytes = 8 * 1024 * 1024;

// A tag can hold slashes, spaces or non-ASCII text, so it is encoded before it becomes one part of
// a path.
std::string segment(std::string_view tagOrGroup) {
  return ProtoUtils::encodeUriComponent(tagOrGroup);
}

// Malformed JSON raises from parse and any other JSON type raises here, so callers can look up
// members straight away.
nlohmann::json objectFrom(const std::string& body) {
  nlohmann::json value = nlohmann::json::parse(body);
  if (!value.is_object()) throw FormatError("the answer is not a JSON object");
  return value;
}

Task<void> sendJson(HttpClient client, std::string method, std::string uri, nlohmann::json body) {
  HttpRequest request{.method = std::move(method), .url = std::move(uri), .body = std::move(body)};
  request.contentType = "application/json; charset=utf-8";
  auto sending = client.send(std::move(request));
  co_await sending;
}

void endStream(const std::shared_ptr<StreamState>& stream) {
  if (stream->over) return;
  stream->over = true;
  const TrafficSubscription::EndListener onEnd = std::move(stream->onEnd);
  stream->onSample = nullptr;
  // Dropped at the end of this call, which may run inside the socket's own
  // closed notification: it only touches the connection before that.
  const std::unique_ptr<WebSocket> socket = std::move(stream->socket);
  if (onEnd) onEnd();
}

// Text that does not parse gives a discarded value, which is not an object, so it is ignored
// without an exception. A missing number counts as 0: {"up": 5} is reported as down 0, up 5.
void deliverSample(const std::shared_ptr<StreamState>& stream, const std::string& text) {
  const nlohmann::json sample = nlohmann::json::parse(text, nullptr, false);
  if (!sample.is_object()) return;
  const std::int64_t up = _asInt(sample, "up").value_or(0);
  const std::int64_t down = _asInt(sample, "down").value_or(0);
  // The listener may drop the subscription, and with it this listener.
  const TrafficSubscription::SampleListener onSample = stream->onSample;
  if (onSample) onSample(down, up);
}

// `open` is the API's record of the open traffic stream, which outlives
// every stream (the core service owns it for the app's lifetime).
Task<void> runTrafficStream(std::shared_ptr<StreamState> stream, std::string url, HttpFields headers,
                            SingboxClashApi* api, std::weak_ptr<StreamState>* open) {
  std::unique_ptr<WebSocket> socket;
  try {
    WebSocketOptions options{.connectTimeout = kConnectWait, .headers = std::move(headers)};
    auto connecting = WebSocket::connect(url, std::move(options), stream->connecting.get());
    socket = co_await connecting;
  } catch (const std::exception& error) {
    if (!stream->over) appLogger.debug(std::string("[ClashAPI] traffic ws error: ") + error.what());
    endStream(stream);
    co_return;
  }
  if (stream->over) co_return;

  // A stream that connected late must not leave an older socket open.
  api->closeTraffic();
  stream->socket = std::move(socket);
  *open = stream;
  const std::weak_ptr<StreamState> weak = stream;
  stream->socket->onText([weak](const std::string& text) {
    if (const auto alive = weak.lock()) deliverSample(alive, text);
  });
  stream->socket->onClosed([weak](const std::optional<std::string>& error) {
    const auto alive = weak.lock();
    if (!alive) return;
    if (error) appLogger.debug("[ClashAPI] traffic ws error: " + *error);
    endStream(alive);
  });
}

}  // namespace

TrafficSubscription::~TrafficSubscription() {
  state_->over = true;
  state_->onSample = nullptr;
  state_->onEnd = nullptr;
  g_cancellable_cancel(state_->connecting.get());
  state_->socket.reset();
}

std::string SingboxClashApi::apiUrl(const std::string& path) const {
  return "http://" + core_.clashApiAddress() + path;
}

HttpFields SingboxClashApi::authorization() const {
  const std::string secret = core_.clashApiSecret();
  if (secret.empty()) return {};
  return {{"Authorization", "Bearer " + secret}};
}

HttpClient SingboxClashApi::directHttpClient() const {
  // One session per run of the core: its connections stay open between
  // requests, so a burst of thousands of look-ups reuses the line's few
  // instead of opening one socket each and leaving them all in TIME_WAIT,
  // which runs the system out of local ports. Every start has a new secret.
  const std::string secret = core_.clashApiSecret();
  if (client_ && clientSecret_ == secret) return *client_;
  HttpClientOptions options;
  options.connectTimeout = kConnectWait;
  // The receive limit starts once the request is out: the answer must begin
  // within it (a slow latency test fails here whatever its own time-out).
  options.receiveTimeout = kAnswerWait;
  options.totalTimeout = kTotalWait;
  options.maxBodyBytes = kMaxAnswerBytes;
  options.responseType = ResponseType::text;
  options.headers = authorization();
  client_.emplace(std::move(options));
  clientSecret_ = secret;
  return *client_;
}

Task<std::string> SingboxClashApi::_httpGet(std::string uri) {
  try {
    const HttpClient client = directHttpClient();
    auto fetching = client.get(uri);
    const HttpResponse response = co_await fetching;
    // With a length given, g_utf8_validate also refuses a zero byte inside the text.
    if (!g_utf8_validate(response.text.data(), static_cast<gssize>(response.text.size()),
                         nullptr)) {
      throw FormatError("the answer is not UTF-8 text");
    }
    co_return response.text;
  } catch (const std::exception& error) {
    appLogger.error("[ClashAPI] GET " + uri + " FAILED: " + error.what());
    throw;
  }
}

Task<void> SingboxClashApi::_httpPut(std::string uri, nlohmann::json body) {
  try {
    auto sending = sendJson(directHttpClient(), "PUT", uri, std::move(body));
    co_await sending;
  } catch (const std::exception& error) {
    appLogger.error("[ClashAPI] PUT " + uri + " FAILED: " + error.what());
    throw;
  }
}

Task<void> SingboxClashApi::_httpPatch(std::string uri, nlohmann::json body) {
  auto sending = sendJson(directHttpClient(), "PATCH", std::move(uri), std::move(body));
  co_await sending;
}

Task<void> SingboxClashApi::switchNode(std::string tag) {
  appLogger.debug("[SingboxClashApi] switchNode: \"" + tag +
                  "\", clashApi=" + core_.clashApiAddress());
  auto switching =
      _httpPut(apiUrl("/proxies/" + segment(kSelectorTag)), nlohmann::json{{"name", tag}});
  co_await switching;
  appLogger.debug("[SingboxClashApi] switchNode completed");
}

Task<void> SingboxClashApi::setClashMode(std::string mode) {
  auto setting = _httpPatch(apiUrl("/configs"), nlohmann::json{{"mode", mode}});
  co_await setting;
}

Task<std::optional<nlohmann::json>> SingboxClashApi::fetchClashConfig() {
  try {
    auto fetching = _httpGet(apiUrl("/configs"));
    const std::string body = co_await fetching;
    co_return objectFrom(body);
  } catch (const std::exception& error) {
    appLogger.debug(std::string("[ClashAPI] fetchClashConfig failed: ") + error.what());
  }
  co_return std::nullopt;
}

Task<std::optional<nlohmann::json>> SingboxClashApi::fetchGroupInfo(std::string group) {
  try {
    auto fetching = _httpGet(apiUrl("/group/" + segment(group)));
    const std::string body = co_await fetching;
    co_return objectFrom(body);
  } catch (const std::exception& error) {
    appLogger.debug("[ClashAPI] fetchGroupInfo(" + group + ") failed: " + error.what());
  }
  co_return std::nullopt;
}

Task<std::optional<std::string>> SingboxClashApi::fetchGroupNow(std::string group) {
  auto fetching = fetchGroupInfo(std::move(group));
  const std::optional<nlohmann::json> info = co_await fetching;
  if (!info) co_return std::nullopt;
  const std::string now(trimmed(textOf(*info, "now")));
  if (now.empty()) co_return std::nullopt;
  co_return now;
}

Task<std::optional<std::int64_t>> SingboxClashApi::measureNodeLatencyViaClashApi(
    std::string tag, std::chrono::milliseconds timeout, std::string testUrl, RequestQueue::Order order) {
  Task<RequestQueue::Place> entering = latencyQueue_.enter(order);
  const RequestQueue::Place place = co_await entering;
  try {
    const std::string uri =
        apiUrl("/proxies/" + segment(tag) + "/delay?timeout=" + std::to_string(timeout.count()) +
               "&url=" + ProtoUtils::encodeUriComponent(testUrl));
    auto fetching = _httpGet(uri);
    const std::string body = co_await fetching;
    const nlohmann::json answer = objectFrom(body);
    const std::optional<std::int64_t> delay = _asInt(answer, "delay");
    if (!delay) throw FormatError("the answer has no delay");
    co_return delay;
  } catch (const std::exception& error) {
    appLogger.debug("[ClashAPI] measureNodeLatencyViaClashApi(" + tag +
                    ") failed: " + error.what());
  }
  co_return std::nullopt;
}

Task<std::optional<std::int64_t>> SingboxClashApi::fetchNodeCachedLatency(std::string tag) {
  Task<RequestQueue::Place> entering = latencyQueue_.enter();
  const RequestQueue::Place place = co_await entering;
  try {
    auto fetching = _httpGet(apiUrl("/proxies/" + segment(tag)));
    const std::string body = co_await fetching;
    const nlohmann::json proxy = objectFrom(body);
    const nlohmann::json* history = memberOf(proxy, "history");
    if (history == nullptr || !history->is_array() || history->empty()) co_return std::nullopt;
    const std::optional<std::int64_t> delay = _asInt(history->back(), "delay");
    if (delay && *delay > 0) co_return delay;
  } catch (const std::exception& error) {
    appLogger.debug("[ClashAPI] fetchNodeCachedLatency(" + tag + ") failed: " + error.what());
  }
  co_return std::nullopt;
}

std::unique_ptr<TrafficSubscription> SingboxClashApi::subscribeTraffic(
    TrafficSubscription::SampleListener onSample, TrafficSubscription::EndListener onEnd) {
  closeTraffic();
  auto stream = std::make_shared<StreamState>();
  stream->onSample = std::move(onSample);
  stream->onEnd = std::move(onEnd);
  detach(runTrafficStream(stream, "ws://" + core_.clashApiAddress() + "/traffic", authorization(), this,
                          &openTrafficStream_));
  return std::make_unique<TrafficSubscription>(std::move(stream));
}

void SingboxClashApi::closeTraffic() {
  const std::shared_ptr<StreamState> stream = openTrafficStream_.lock();
  openTrafficStream_.reset();
  if (stream && stream->socket) stream->socket->close();
}

}  // namespace app
