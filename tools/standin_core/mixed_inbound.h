#pragma once
// The mixed inbound: HTTP (CONNECT and plain proxy requests) and SOCKS5 on one
// port, each connection relayed straight to its destination.
#include <gio/gio.h>

#include <memory>
#include <set>

#include "tools/standin_core/listen_socket.h"
#include "tools/standin_core/traffic_counter.h"

namespace standin_core {

class MixedInbound {
 public:
  // Accepts connections on `socket` from now on.
  MixedInbound(SocketPtr socket, std::shared_ptr<TrafficCounter> traffic);
  // Stops accepting and ends the open connections (they finish on the next
  // turns of the main loop).
  ~MixedInbound();
  MixedInbound(const MixedInbound&) = delete;
  MixedInbound& operator=(const MixedInbound&) = delete;

 private:
  // The cancellables of the open connections, shared with the connections so
  // each can leave the set when it ends, also after the inbound is gone.
  using OpenConnections = std::set<GCancellable*>;

  static gboolean onIncoming(GSocketService*, GSocketConnection* connection, GObject*,
                             gpointer self);

  GSocketService* service_;
  std::shared_ptr<TrafficCounter> traffic_;
  std::shared_ptr<OpenConnections> open_ = std::make_shared<OpenConnections>();
};

}  // namespace standin_core
