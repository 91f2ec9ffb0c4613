#include "tests/support/silent_tcp_server.h"

#include <stdexcept>
#include <string>

namespace testing_support {

int bindLoopback(GSocketListener* listener) {
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  // Port 0 asks the system for a free port; `bound` receives the address actually given.
  GSocketAddress* wanted = g_inet_socket_address_new(loopback, 0);
  GSocketAddress* bound = nullptr;
  GError* error = nullptr;
  const gboolean ok = g_socket_listener_add_address(listener, wanted, G_SOCKET_TYPE_STREAM,
                                                    G_SOCKET_PROTOCOL_TCP, nullptr, &bound, &error);
  g_object_unref(wanted);
  g_object_unref(loopback);
  if (!ok) {
    const std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("cannot listen on loopback: " + message);
  }
  const int port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
  g_object_unref(bound);
  return port;
}

SilentTcpServer::SilentTcpServer() : service_(g_socket_service_new()) {
  port_ = bindLoopback(G_SOCKET_LISTENER(service_));
  // Connected before the service starts, so no connection is accepted without being kept.
  g_signal_connect(service_, "incoming", G_CALLBACK(onIncoming), this);
  g_socket_service_start(service_);
}

SilentTcpServer::~SilentTcpServer() {
  // New connections are shut off and the handler removed before the stored ones are closed, so
  // connections_ does not grow during the loop.
  g_socket_service_stop(service_);
  g_socket_listener_close(G_SOCKET_LISTENER(service_));
  g_signal_handlers_disconnect_by_data(service_, this);
  g_object_unref(service_);
  for (GSocketConnection* connection : connections_) {
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
    g_object_unref(connection);
  }
}

gboolean SilentTcpServer::onIncoming(GSocketService*, GSocketConnection* connection, GObject*,
                                     gpointer self) {
  // Without this reference GIO would drop the connection after the signal, and the client would
  // see it close instead of hanging.
  static_cast<SilentTcpServer*>(self)->connections_.push_back(
      G_SOCKET_CONNECTION(g_object_ref(connection)));
  return TRUE;
}

int refusingLoopbackPort() {
  GSocketListener* listener = g_socket_listener_new();
  const int port = bindLoopback(listener);
  g_socket_listener_close(listener);
  g_object_unref(listener);
  return port;
}

}  // namespace testing_support
