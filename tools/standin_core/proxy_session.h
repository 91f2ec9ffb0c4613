#pragma once
// One client connection to the mixed inbound. Its first byte tells SOCKS5
// from HTTP; after the handshake the destination is reached directly (the
// stand-in treats every outbound as "direct") and the bytes are relayed and
// counted.
#include <gio/gio.h>

#include <memory>

#include "app/runtime/task.h"
#include "tools/standin_core/stream_io.h"
#include "tools/standin_core/traffic_counter.h"

namespace standin_core {

// Ends when the connection does; cancelling `cancel` ends it early. A client
// or destination that fails only ends its own connection: nothing is thrown.
app::Task<void> serveProxyClient(ConnectionPtr client, std::shared_ptr<TrafficCounter> traffic,
                                 GCancellable* cancel);

}  // namespace standin_core
