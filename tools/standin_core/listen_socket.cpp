#include "tools/standin_core/listen_socket.h"

#include <string>

namespace standin_core {

namespace {

[[noreturn]] void failToListen(const ListenAddress& address, GError* error) {
  const std::string message = error->message;
  g_error_free(error);
  throw CoreError("listen tcp " + address.text() + ": " + message);
}

}  // namespace

SocketPtr listenOn(const ListenAddress& address) {
  GInetAddress* host = g_inet_address_new_from_string(address.host.c_str());
  if (host == nullptr) throw CoreError("listen tcp " + address.text() + ": not an IP address");
  GSocketAddress* where = g_inet_socket_address_new(host, static_cast<guint16>(address.port));
  GError* error = nullptr;
  SocketPtr socket(g_socket_new(g_inet_address_get_family(host), G_SOCKET_TYPE_STREAM,
                                G_SOCKET_PROTOCOL_TCP, &error));
  g_object_unref(host);
  // Address reuse lets a restart on the same port bind past connections still
  // in TIME_WAIT; a port another program listens on stays refused.
  const bool bound = socket && g_socket_bind(socket.get(), where, TRUE, &error);
  g_object_unref(where);
  if (!bound || !g_socket_listen(socket.get(), &error)) failToListen(address, error);
  return socket;
}

}  // namespace standin_core
