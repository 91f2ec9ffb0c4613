#pragma once
// A WebSocket client connection on the GLib main loop (libsoup 3), for live
// streams such as the core's traffic figures. Only text frames reach the
// listener; binary frames are dropped.
//
// The connection never goes through a proxy: the streams it serves are on
// loopback, and the desktop's proxy settings may point at the very core
// being watched.
#include <gio/gio.h>
#include <libsoup/soup.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/runtime/task.h"
#include "app/services/http/http_error.h"
#include "app/services/http/http_request.h"

namespace app {

struct WebSocketOptions {
  // The handshake must be done within this time; zero means no limit.
  std::chrono::milliseconds connectTimeout{3000};
  // Sent with the opening handshake (an Authorization header, for example).
  HttpFields headers;
};

class WebSocket {
 public:
  using TextListener = std::function<void(const std::string& text)>;
  // Called once when the connection has closed, from either side; carries
  // the protocol or network error that ended it, if one did.
  using ClosedListener = std::function<void(const std::optional<std::string>& error)>;

  // Opens a connection to a ws:// or wss:// address. Throws HttpError:
  // connectTimeout when the handshake outlasts the limit, cancelled when
  // `stop` (may be null) is cancelled first, badStatus when the server
  // answers the handshake with another status, connectionFailed otherwise.
  // `stop` is referenced, so the caller may drop it while the attempt runs.
  static Task<std::unique_ptr<WebSocket>> connect(std::string url, WebSocketOptions options,
                                                  GCancellable* stop = nullptr);

  // Dropping a connection closes it; no listener runs afterwards.
  ~WebSocket();
  WebSocket(const WebSocket&) = delete;
  WebSocket& operator=(const WebSocket&) = delete;

  // A listener may drop this connection from inside its call.
  void onText(TextListener listener) { onText_ = std::move(listener); }
  void onClosed(ClosedListener listener) { onClosed_ = std::move(listener); }

  // Starts the closing handshake; the closed listener runs when it is over.
  void close();
  bool isOpen() const;

 private:
  explicit WebSocket(SoupWebsocketConnection* connection);

  static void onMessage(SoupWebsocketConnection*, gint type, GBytes* message, gpointer self);
  static void onError(SoupWebsocketConnection*, GError* error, gpointer self);
  static void onClosedSignal(SoupWebsocketConnection*, gpointer self);

  SoupWebsocketConnection* connection_;
  gulong handlers_[3] = {};
  std::optional<std::string> error_;
  TextListener onText_;
  ClosedListener onClosed_;
};

}  // namespace app
