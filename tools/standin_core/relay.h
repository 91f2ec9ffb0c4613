#pragma once
// Copying bytes both ways between a proxy client and its destination.
#include <gio/gio.h>

#include "app/runtime/task.h"
#include "tools/standin_core/traffic_counter.h"

namespace standin_core {

// Runs until both directions have ended, counting what each carries. The end
// of one side's stream is passed on to the other as a half close (a client
// may finish its request and still read the answer); an error on either side
// cancels `cancel` and so ends both. Rethrows the first error.
app::Task<void> relayBothWays(GSocketConnection* client, GSocketConnection* destination,
                              TrafficCounter& traffic, GCancellable* cancel);

}  // namespace standin_core
