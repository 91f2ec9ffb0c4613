#include "app/services/http/web_socket.h"

#include "app/runtime/gio_async.h"
#include "app/runtime/timer.h"

namespace app {
namespace {

using Kind = HttpError::Kind;

// Passes a cancelled `stop` on to the attempt, not the other way round: a time-out leaves the
// caller's cancellable untouched.
void cancelAttempt(GCancellable*, gpointer attempt) {
  g_cancellable_cancel(G_CANCELLABLE(attempt));
}

// A dropped connection finishes its closing handshake on its own (libsoup
// gives up on a silent peer after a few seconds) and frees itself then.
void releaseAfterClose(SoupWebsocketConnection* connection, gpointer) {
  g_object_unref(connection);
}

HttpError connectFailure(const GError& error, SoupMessage* handshake, bool timedOut,
                         std::chrono::milliseconds limit) {
  // The timer ends the attempt by cancelling it, so a time-out also arrives as
  // G_IO_ERROR_CANCELLED. Tested second, it would be reported as a cancellation.
  if (timedOut) {
    return HttpError(Kind::connectTimeout,
                     "connect time-out after " + std::to_string(limit.count()) + " ms");
  }
  if (g_error_matches(&error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    return HttpError(Kind::cancelled, "connection attempt cancelled");
  }
  const unsigned status = soup_message_get_status(handshake);
  // No status means no answer came; 101 means the server agreed to switch but the connection still
  // failed. Both fall through to connectionFailed, while a 403, for example, becomes badStatus.
  if (status != SOUP_STATUS_NONE && status != SOUP_STATUS_SWITCHING_PROTOCOLS) {
    HttpResponse response;
    response.status = status;
    return HttpError(Kind::badStatus, "HTTP status " + std::to_string(status), response);
  }
  return HttpError(Kind::connectionFailed, error.message);
}

}  // namespace

Task<std::unique_ptr<WebSocket>> WebSocket::connect(std::string url, WebSocketOptions options,
                                                    GCancellable* stop) {
  std::unique_ptr<SoupMessage, GObjectUnref> handshake(soup_message_new("GET", url.c_str()));
  if (!handshake) throw HttpError(Kind::other, "not a WebSocket address: " + url);
  SoupMessageHeaders* headers = soup_message_get_request_headers(handshake.get());
  for (const auto& [name, value] : options.headers) {
    soup_message_headers_replace(headers, name.c_str(), value.c_str());
  }

  std::unique_ptr<SoupSession, GObjectUnref> session(soup_session_new());
  soup_session_set_proxy_resolver(session.get(), nullptr);

  std::unique_ptr<GCancellable, GObjectUnref> attempt(g_cancellable_new());
  // Keeps `stop` alive across the co_await, since its handler is disconnected after it.
  std::unique_ptr<GCancellable, GObjectUnref> stopRef(stop ? G_CANCELLABLE(g_object_ref(stop))
                                                           : nullptr);
  // If `stop` is already cancelled, the handler runs at once and the id is 0, which
  // g_cancellable_disconnect ignores.
  const gulong stopHandler =
      stop ? g_cancellable_connect(stop, G_CALLBACK(cancelAttempt), attempt.get(), nullptr) : 0;
  bool timedOut = false;
  Timer limit;
  if (options.connectTimeout.count() > 0) {
    GCancellable* raw = attempt.get();
    limit.start(options.connectTimeout, [&timedOut, raw] {
      timedOut = true;
      g_cancellable_cancel(raw);
    });
  }

  auto connecting = gioAsync([&](GAsyncReadyCallback done, gpointer data) {
    soup_session_websocket_connect_async(session.get(), handshake.get(), nullptr, nullptr,
                                         G_PRIORITY_DEFAULT, attempt.get(), done, data);
  });
  AsyncResultPtr result = co_await connecting;
  // The timer and the `stop` handler are detached before `timedOut` and `attempt`, which they
  // point to, go away.
  limit.cancel();
  if (stop) g_cancellable_disconnect(stop, stopHandler);

  GError* rawError = nullptr;
  SoupWebsocketConnection* connection =
      soup_session_websocket_connect_finish(session.get(), result.get(), &rawError);
  if (connection == nullptr) {
    const ErrorPtr error(rawError);
    throw connectFailure(*error, handshake.get(), timedOut, options.connectTimeout);
  }
  co_return std::unique_ptr<WebSocket>(new WebSocket(connection));
}

// Takes over the reference returned by the finish call; the destructor or releaseAfterClose()
// gives it back.
WebSocket::WebSocket(SoupWebsocketConnection* connection) : connection_(connection) {
  handlers_[0] = g_signal_connect(connection, "message", G_CALLBACK(onMessage), this);
  handlers_[1] = g_signal_connect(connection, "error", G_CALLBACK(onError), this);
  handlers_[2] = g_signal_connect(connection, "closed", G_CALLBACK(onClosedSignal), this);
}

WebSocket::~WebSocket() {
  for (gulong id : handlers_) g_signal_handler_disconnect(connection_, id);
  const SoupWebsocketState state = soup_websocket_connection_get_state(connection_);
  if (state == SOUP_WEBSOCKET_STATE_CLOSED) {
    g_object_unref(connection_);
    return;
  }
  // Connected before the close starts, so the signal that releases the reference cannot be missed.
  // When the state is CLOSING, the handshake is already under way and needs no second start.
  g_signal_connect(connection_, "closed", G_CALLBACK(releaseAfterClose), nullptr);
  if (state == SOUP_WEBSOCKET_STATE_OPEN) {
    soup_websocket_connection_close(connection_, SOUP_WEBSOCKET_CLOSE_NORMAL, nullptr);
  }
}

void WebSocket::close() {
  if (isOpen()) soup_websocket_connection_close(connection_, SOUP_WEBSOCKET_CLOSE_NORMAL, nullptr);
}

bool WebSocket::isOpen() const {
  return soup_websocket_connection_get_state(connection_) == SOUP_WEBSOCKET_STATE_OPEN;
}

void WebSocket::onMessage(SoupWebsocketConnection*, gint type, GBytes* message, gpointer self) {
  if (type != SOUP_WEBSOCKET_DATA_TEXT) return;
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(message, &size));
  // An empty message may come with a null pointer, from which a std::string must not be built.
  const std::string text = data ? std::string(data, size) : std::string();
  // The listener may drop this connection, and with it the listener itself.
  const TextListener listener = static_cast<WebSocket*>(self)->onText_;
  if (listener) listener(text);
}

void WebSocket::onError(SoupWebsocketConnection*, GError* error, gpointer self) {
  auto* socket = static_cast<WebSocket*>(self);
  if (!socket->error_) socket->error_ = error->message;
}

void WebSocket::onClosedSignal(SoupWebsocketConnection*, gpointer self) {
  auto* socket = static_cast<WebSocket*>(self);
  // Both are copied because the listener may destroy the socket while it runs; nothing of the
  // socket is touched after the call.
  const std::optional<std::string> error = socket->error_;
  const ClosedListener listener = socket->onClosed_;
  if (listener) listener(error);
}

}  // namespace app
