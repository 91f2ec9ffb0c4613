#include "tests/support/streaming_server.h"

#include "tests/support/silent_tcp_server.h"

#include <algorithm>
#include <string>

namespace testing_support {

struct StreamingServer::Connection {
  StreamingServer* server;
  GSocketConnection* socket;
  std::string head;  // status line and headers still to write
  std::size_t bodyLeft;
  guint timer = 0;

  ~Connection() {
    if (timer != 0) g_source_remove(timer);
    g_io_stream_close(G_IO_STREAM(socket), nullptr, nullptr);
    g_object_unref(socket);
  }

  // Bytes written; 0 when the socket is full for now; -1 when the client has
  // gone.
  gssize writeNow(const char* data, std::size_t size) {
    GPollableOutputStream* out =
        G_POLLABLE_OUTPUT_STREAM(g_io_stream_get_output_stream(G_IO_STREAM(socket)));
    GError* error = nullptr;
    const gssize wrote = g_pollable_output_stream_write_nonblocking(out, data, size, nullptr, &error);
    if (wrote >= 0) return wrote;
    const bool later = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK);
    g_error_free(error);
    return later ? 0 : -1;
  }

  // False once everything is written or the client has gone.
  bool writeSome() {
    static const std::string filler(256 * 1024, 'x');
    while (!head.empty()) {
      const gssize wrote = writeNow(head.data(), head.size());
      if (wrote <= 0) return wrote == 0;
      head.erase(0, static_cast<std::size_t>(wrote));
    }
    std::size_t budget = server->body_.bytesPerTick;
    while (bodyLeft > 0 && budget > 0) {
      const gssize wrote = writeNow(filler.data(), std::min({bodyLeft, budget, filler.size()}));
      if (wrote <= 0) return wrote == 0;
      bodyLeft -= static_cast<std::size_t>(wrote);
      budget -= static_cast<std::size_t>(wrote);
      server->sent_ += static_cast<std::size_t>(wrote);
    }
    return bodyLeft > 0;
  }
};

StreamingServer::StreamingServer(StreamedBody body)
    : body_(body), service_(g_socket_service_new()) {
  port_ = bindLoopback(G_SOCKET_LISTENER(service_));
  g_signal_connect(service_, "incoming", G_CALLBACK(onIncoming), this);
  g_socket_service_start(service_);
}

StreamingServer::~StreamingServer() {
  g_socket_service_stop(service_);
  g_socket_listener_close(G_SOCKET_LISTENER(service_));
  g_signal_handlers_disconnect_by_data(service_, this);
  g_object_unref(service_);
  connections_.clear();
}

std::string StreamingServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

gboolean StreamingServer::onIncoming(GSocketService*, GSocketConnection* socket, GObject*,
                                     gpointer self) {
  auto* server = static_cast<StreamingServer*>(self);
  auto connection = std::make_unique<Connection>();
  connection->server = server;
  connection->socket = G_SOCKET_CONNECTION(g_object_ref(socket));
  connection->head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n";
  if (server->body_.announced) {
    connection->head += "Content-Length: " + std::to_string(server->body_.size) + "\r\n";
  }
  connection->head += "\r\n";
  connection->bodyLeft = server->body_.size;
  connection->timer = g_timeout_add(static_cast<guint>(server->body_.gap.count()), onTick,
                                    connection.get());
  server->connections_.push_back(std::move(connection));
  return TRUE;
}

gboolean StreamingServer::onTick(gpointer data) {
  auto* connection = static_cast<Connection*>(data);
  if (connection->writeSome()) return G_SOURCE_CONTINUE;
  connection->timer = 0;
  // Closing ends a body without a length; the socket goes with the server.
  g_io_stream_close(G_IO_STREAM(connection->socket), nullptr, nullptr);
  return G_SOURCE_REMOVE;
}

}  // namespace testing_support
