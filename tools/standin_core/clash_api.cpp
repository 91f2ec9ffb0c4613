/*
 * Serves a small Clash-style interface on a libsoup server. Ordinary requests are authorized,
 * routed by path and answered from the shared GroupsState, while the /traffic websockets are fed
 * by one repeating timer that they share. A delay test outlives its handler: the message is
 * paused, a coroutine awaits the probe, and the answer goes out when it resumes. The constructor
 * registers the handlers before it listens, either at once or after a delay on a socket that is
 * already bound. The destructor ends the lifetime first, so a coroutine that resumes later leaves
 * the object alone.
 */
#include "tools/standin_core/clash_api.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <optional>

#include "tools/standin_core/core_log.h"
#include "tools/standin_core/delay_probe.h"

namespace standin_core {

namespace {

using nlohmann::json;

constexpr std::chrono::seconds kTrafficPeriod{1};

void answerJson(SoupServerMessage* msg, unsigned status, const json& body) {
  const std::string text = body.dump();
  soup_server_message_set_status(msg, status, nullptr);
  // The body must be copied, because text is destroyed on return while libsoup sends the response
  // later.
  soup_server_message_set_response(msg, "application/json", SOUP_MEMORY_COPY, text.data(),
                                   text.size());
}

// Errors carry a "message", as a Clash core's do.
void answerError(SoupServerMessage* msg, unsigned status, const std::string& message) {
  answerJson(msg, status, {{"message", message}});
}

void answerNoContent(SoupServerMessage* msg) {
  soup_server_message_set_status(msg, SOUP_STATUS_NO_CONTENT, nullptr);
}

// The request body as a JSON object, or none.
std::optional<json> bodyObject(SoupServerMessage* msg) {
  GBytes* bytes = soup_message_body_flatten(soup_server_message_get_request_body(msg));
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  // An empty body may yield a null data pointer, hence the "" fallback. With exceptions turned
  // off, malformed input gives a discarded value, which is not an object and so ends as nullopt,
  // just like a valid array or number.
  json body = json::parse(std::string_view(data ? data : "", data ? size : 0), nullptr, false);
  g_bytes_unref(bytes);
  if (!body.is_object()) return std::nullopt;
  return body;
}

// The length test must come first, as CRYPTO_memcmp reads secret.size() bytes from both sides. For
// equal lengths its running time does not depend on where the first difference lies.
bool sameSecret(std::string_view given, const std::string& secret) {
  return given.size() == secret.size() &&
         CRYPTO_memcmp(given.data(), secret.data(), secret.size()) == 0;
}

// The table is null when the request has no query string. The value is copied, so it stays valid
// after the table is released.
std::optional<std::string> queryValue(GHashTable* query, const char* key) {
  const auto* value = query ? static_cast<const char*>(g_hash_table_lookup(query, key)) : nullptr;
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace

ClashApi::ClashApi(SocketPtr socket, GroupsState& groups, std::shared_ptr<TrafficCounter> traffic,
                   ClashApiSettings settings, std::chrono::milliseconds startDelay)
    : server_(soup_server_new(nullptr, nullptr)),
      groups_(groups),
      traffic_(std::move(traffic)),
      settings_(std::move(settings)) {
  // A null path makes onRequest the handler for paths without a more specific one. The early
  // handler runs before the websocket handshake, so a status set there refuses the upgrade. All
  // three registrations keep a raw pointer to this object, so its address must not change.
  soup_server_add_handler(server_, nullptr, &ClashApi::onRequest, this, nullptr);
  soup_server_add_early_handler(server_, "/traffic", &ClashApi::onTrafficHandshake, this, nullptr);
  soup_server_add_websocket_handler(server_, "/traffic", nullptr, nullptr,
                                    &ClashApi::onTrafficSocket, this, nullptr);
  if (startDelay.count() <= 0) {
    startListening(std::move(socket));
    return;
  }
  // Bound already, so the port is ours; connections wait in the backlog.
  waitingSocket_ = std::move(socket);
  startTimer_.start(startDelay, [this] {
    try {
      startListening(std::move(waitingSocket_));
    } catch (const CoreError& e) {
      // The constructor has returned by now and no caller could catch this, so the failure is
      // logged. Without a delay, the same exception leaves the constructor instead.
      printLogLine("ERROR", e.what());
    }
  });
}

ClashApi::~ClashApi() {
  // Must precede the cancellation: a delay test that resumes because of it then finds its guard
  // false and touches only its own message.
  lifetime_.end();
  g_cancellable_cancel(delayTests_);
  g_object_unref(delayTests_);
  for (TrafficClient& client : trafficClients_) {
    // Disconnected before closing, because onTrafficClosed would otherwise erase from the vector
    // this loop is walking.
    g_signal_handlers_disconnect_by_data(client.connection, this);
    if (soup_websocket_connection_get_state(client.connection) == SOUP_WEBSOCKET_STATE_OPEN) {
      soup_websocket_connection_close(client.connection, SOUP_WEBSOCKET_CLOSE_GOING_AWAY, nullptr);
    }
    g_object_unref(client.connection);
  }
  soup_server_disconnect(server_);
  g_object_unref(server_);
}

void ClashApi::startListening(SocketPtr socket) {
  GError* error = nullptr;
  if (!soup_server_listen_socket(server_, socket.get(), static_cast<SoupServerListenOptions>(0),
                                 &error)) {
    // Copied before g_error_free releases the text.
    const std::string message = error->message;
    g_error_free(error);
    throw CoreError("start clash-api: " + message);
  }
}

bool ClashApi::authorized(SoupServerMessage* msg, bool tokenInQuery) const {
  if (settings_.secret.empty()) return true;
  const char* header =
      soup_message_headers_get_one(soup_server_message_get_request_headers(msg), "Authorization");
  constexpr std::string_view kBearer = "Bearer ";
  if (header != nullptr && std::string_view(header).starts_with(kBearer) &&
      sameSecret(std::string_view(header).substr(kBearer.size()), settings_.secret)) {
    return true;
  }
  // Only the /traffic handshake passes true here; for other requests the header is the sole way
  // in.
  if (!tokenInQuery) return false;
  const char* query = g_uri_get_query(soup_server_message_get_uri(msg));
  if (query == nullptr) return false;
  // Returns null for a malformed query, which queryValue turns into "no token". Values come back
  // percent-decoded, so the comparison is with the plain secret.
  GHashTable* params = g_uri_parse_params(query, -1, "&", G_URI_PARAMS_NONE, nullptr);
  const std::optional<std::string> token = queryValue(params, "token");
  if (params) g_hash_table_unref(params);
  return token && sameSecret(*token, settings_.secret);
}

void ClashApi::onRequest(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable* query,
                         gpointer self) {
  auto* api = static_cast<ClashApi*>(self);
  // Checked ahead of routing, so a request without the secret gets 401 even for an unknown path.
  if (!api->authorized(msg, false)) {
    return answerError(msg, SOUP_STATUS_UNAUTHORIZED, "Unauthorized");
  }
  api->route(msg, path, query);
}

void ClashApi::route(SoupServerMessage* msg, std::string_view path, GHashTable* query) {
  // libsoup hands over the path decoded, an encoded "/" in a tag included, so
  // a tag is whatever follows the prefix; "/delay" ends it only when what
  // comes before is a known tag.
  constexpr std::string_view kProxies = "/proxies/";
  constexpr std::string_view kGroup = "/group/";
  constexpr std::string_view kDelay = "/delay";
  const std::string method = soup_server_message_get_method(msg);
  if (path == "/configs") {
    if (method == "GET") return answerConfigs(msg);
    if (method == "PATCH") return changeConfigs(msg);
  } else if (path.starts_with(kProxies)) {
    const std::string tag(path.substr(kProxies.size()));
    // For "/proxies/a/delay" the tag is "a/delay" and tested is "a". If "a" is known, this is a
    // delay test; if not, the whole "a/delay" is treated as a tag.
    const std::string tested =
        tag.ends_with(kDelay) ? tag.substr(0, tag.size() - kDelay.size()) : "";
    if (!tested.empty() && groups_.has(tested)) {
      if (method == "GET") return startDelayTest(msg, tested, query);
    } else {
      if (method == "GET") return answerOutbound(msg, tag, false);
      if (method == "PUT") return selectMember(msg, tag);
    }
  } else if (path.starts_with(kGroup)) {
    if (method == "GET") return answerOutbound(msg, std::string(path.substr(kGroup.size())), true);
  } else {
    return answerError(msg, SOUP_STATUS_NOT_FOUND, "Resource not found");
  }
  // Reached when the path has a known form but the method does not fit, such as DELETE on /configs
  // or PUT on a delay path; the handled cases have returned by now.
  answerError(msg, SOUP_STATUS_METHOD_NOT_ALLOWED, "Method not allowed");
}

void ClashApi::answerConfigs(SoupServerMessage* msg) const {
  // Port and LAN flag are read from settings_ on each request, so they follow update().
  answerJson(msg, SOUP_STATUS_OK,
             {{"mode", groups_.mode()},
              {"mode-list", GroupsState::modes()},
              {"mixed-port", settings_.mixedPort},
              {"allow-lan", settings_.allowLan},
              {"log-level", "warning"}});
}

void ClashApi::changeConfigs(SoupServerMessage* msg) {
  const std::optional<json> body = bodyObject(msg);
  if (!body) return answerError(msg, SOUP_STATUS_BAD_REQUEST, "Body invalid");
  // Only "mode" is applied. Other members are ignored, and an object without "mode" still gets
  // 204.
  if (const auto mode = body->find("mode"); mode != body->end()) {
    if (!mode->is_string() || !groups_.setMode(mode->get<std::string>())) {
      return answerError(msg, SOUP_STATUS_BAD_REQUEST, "Body invalid");
    }
  }
  answerNoContent(msg);
}

void ClashApi::answerOutbound(SoupServerMessage* msg, const std::string& tag,
                              bool groupsOnly) const {
  // With groupsOnly set, a known outbound that is not a group is answered like an unknown tag.
  if (!groups_.has(tag) || (groupsOnly && !groups_.isGroup(tag))) {
    return answerError(msg, SOUP_STATUS_NOT_FOUND, "Resource not found");
  }
  answerJson(msg, SOUP_STATUS_OK, groups_.describe(tag));
}

void ClashApi::selectMember(SoupServerMessage* msg, const std::string& group) {
  const std::optional<json> body = bodyObject(msg);
  // The default iterator only fills the place when there is no body; the !body test below comes
  // first, so it is never compared or dereferenced.
  const auto name = body ? body->find("name") : json::const_iterator();
  if (!body || name == body->end() || !name->is_string()) {
    return answerError(msg, SOUP_STATUS_BAD_REQUEST, "Body invalid");
  }
  // Only an unknown group gives 404. The other two refusals are both 400 and differ in their
  // message.
  switch (groups_.select(group, name->get<std::string>())) {
    case GroupsState::Selection::kDone:
      return answerNoContent(msg);
    case GroupsState::Selection::kUnknownGroup:
      return answerError(msg, SOUP_STATUS_NOT_FOUND, "Resource not found");
    case GroupsState::Selection::kNotASelector:
      return answerError(msg, SOUP_STATUS_BAD_REQUEST, "Must be a Selector");
    case GroupsState::Selection::kUnknownMember:
      return answerError(msg, SOUP_STATUS_BAD_REQUEST, "Selector update error: not found");
  }
}

void ClashApi::startDelayTest(SoupServerMessage* msg, const std::string& tag, GHashTable* query) {
  if (!groups_.has(tag)) return answerError(msg, SOUP_STATUS_NOT_FOUND, "Resource not found");
  const std::optional<std::string> url = queryValue(query, "url");
  const std::optional<std::string> timeoutText = queryValue(query, "timeout");
  guint64 timeoutMs = 0;
  if (!url || url->empty() || !timeoutText ||
      !g_ascii_string_to_unsigned(timeoutText->c_str(), 10, 1, G_MAXINT32, &timeoutMs, nullptr)) {
    return answerError(msg, SOUP_STATUS_BAD_REQUEST, "Body invalid");
  }
  // Pausing keeps libsoup from sending a response when the handler returns. The extra reference
  // keeps the message alive until runDelayTest releases it on its last line.
  soup_server_message_pause(msg);
  app::detach(runDelayTest(SOUP_SERVER_MESSAGE(g_object_ref(msg)), tag, *url,
                           std::chrono::milliseconds(timeoutMs)));
}

// Tag and url are taken by value so that they live in the coroutine frame; the caller's strings
// are gone once the probe is awaited.
app::Task<void> ClashApi::runDelayTest(SoupServerMessage* msg, std::string tag, std::string url,
                                       std::chrono::milliseconds timeout) {
  const app::Lifetime::Guard alive = lifetime_.guard();
  bool clientGone = false;
  // clientGone also lives in the frame, so its address stays valid during the wait. The handler is
  // disconnected right after the wait, before the frame can end.
  const gulong goneHandler = g_signal_connect(
      msg, "disconnected",
      G_CALLBACK(+[](SoupServerMessage*, gpointer gone) { *static_cast<bool*>(gone) = true; }),
      &clientGone);
  app::Task<DelayOutcome> probing = probeDelay(url, timeout, delayTests_);
  const DelayOutcome outcome = co_await probing;
  g_signal_handler_disconnect(msg, goneHandler);
  // When false, the ClashApi no longer exists, so groups_ must not be touched and only the message
  // reference is dropped.
  if (alive) {
    // A failed test is kept as a delay of 0, as a Clash core keeps it.
    groups_.recordDelay(tag, outcome.delayMs);
    // The delay is recorded even if the client has left; only the answer is skipped.
    if (!clientGone) {
      switch (outcome.kind) {
        case DelayOutcome::Kind::kMeasured:
          answerJson(msg, SOUP_STATUS_OK, {{"delay", outcome.delayMs}});
          break;
        case DelayOutcome::Kind::kTimedOut:
          answerError(msg, SOUP_STATUS_GATEWAY_TIMEOUT, "Timeout");
          break;
        case DelayOutcome::Kind::kFailed:
          answerError(msg, SOUP_STATUS_SERVICE_UNAVAILABLE, "An error occurred in the delay test");
          break;
      }
      // Comes after the status and body are set, since this lets libsoup send them.
      soup_server_message_unpause(msg);
    }
  }
  g_object_unref(msg);
}

void ClashApi::onTrafficHandshake(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*,
                                  gpointer self) {
  // On success no status is set, which lets the handshake go on. The query token is allowed here.
  if (!static_cast<ClashApi*>(self)->authorized(msg, true)) {
    answerError(msg, SOUP_STATUS_UNAUTHORIZED, "Unauthorized");
  }
}

void ClashApi::onTrafficSocket(SoupServer*, SoupServerMessage*, const char*,
                               SoupWebsocketConnection* connection, gpointer self) {
  auto* api = static_cast<ClashApi*>(self);
  // This reference belongs to the entry in trafficClients_ and is released by onTrafficClosed or
  // the destructor.
  g_object_ref(connection);
  g_signal_connect(connection, "closed", G_CALLBACK(&ClashApi::onTrafficClosed), api);
  // Starting from the current totals keeps traffic from before the connection out of the first
  // sample.
  api->trafficClients_.push_back({connection, api->traffic_->totals()});
  // The timer is shared, so a client that joins while it runs gets its first sample after less
  // than a full period.
  if (!api->trafficTimer_.active()) {
    api->trafficTimer_.startRepeating(kTrafficPeriod, [api] { api->sendTrafficSamples(); });
  }
}

void ClashApi::onTrafficClosed(SoupWebsocketConnection* connection, gpointer self) {
  auto* api = static_cast<ClashApi*>(self);
  const auto closed =
      std::find_if(api->trafficClients_.begin(), api->trafficClients_.end(),
                   [&](const TrafficClient& client) { return client.connection == connection; });
  if (closed == api->trafficClients_.end()) return;
  // Disconnected before the unref, which may free the connection.
  g_signal_handlers_disconnect_by_data(connection, api);
  g_object_unref(connection);
  api->trafficClients_.erase(closed);
  // No timer runs without clients; the next connection starts it again.
  if (api->trafficClients_.empty()) api->trafficTimer_.cancel();
}

void ClashApi::sendTrafficSamples() {
  const TrafficTotals totals = traffic_->totals();
  for (TrafficClient& client : trafficClients_) {
    // A connection that is closing stays listed until its "closed" signal arrives, so it is
    // skipped here and not removed.
    if (soup_websocket_connection_get_state(client.connection) != SOUP_WEBSOCKET_STATE_OPEN) {
      continue;
    }
    // Each client has its own baseline: with 5000 bytes up in total and 4200 at its last sample,
    // it is sent "up": 800.
    const TrafficTotals second = totals - client.lastSent;
    client.lastSent = totals;
    const std::string frame = json{{"up", second.up}, {"down", second.down}}.dump();
    soup_websocket_connection_send_text(client.connection, frame.c_str());
  }
}

}  // namespace standin_core
