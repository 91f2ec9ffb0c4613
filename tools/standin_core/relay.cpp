/*
 * Runs two copy loops at once, one per direction, over the same two connections and one shared
 * cancellable. A loop ends at end of stream without disturbing the other, while an error cancels
 * both.
 */
#include "tools/standin_core/relay.h"

#include <vector>

#include "app/runtime/when_all.h"
#include "tools/standin_core/stream_io.h"

namespace standin_core {

namespace {

using CountBytes = void (TrafficCounter::*)(std::uint64_t);

app::Task<void> copyStream(GSocketConnection* from, GSocketConnection* to, TrafficCounter& traffic,
                           CountBytes count, GCancellable* cancel) {
  GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(from));
  GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(to));
  try {
    for (;;) {
      app::Task<std::string> reading = readSome(in, cancel);
      std::string chunk = co_await reading;
      if (chunk.empty()) break;
      // Taken before the chunk is moved away, and counted only after the write, so bytes that
      // failed to go out are left out.
      const std::size_t size = chunk.size();
      app::Task<void> writing = writeAll(out, std::move(chunk), cancel);
      co_await writing;
      (traffic.*count)(size);
    }
  } catch (const std::exception&) {
    // The other loop may be waiting in a read that would never return; cancelling wakes it.
    g_cancellable_cancel(cancel);
    throw;
  }
  // Closes only the sending side, so the opposite loop can still read from this connection.
  g_socket_shutdown(g_socket_connection_get_socket(to), FALSE, TRUE, nullptr);
}

}  // namespace

app::Task<void> relayBothWays(GSocketConnection* client, GSocketConnection* destination,
                              TrafficCounter& traffic, GCancellable* cancel) {
  std::vector<app::Task<void>> directions;
  directions.push_back(copyStream(client, destination, traffic, &TrafficCounter::countUp, cancel));
  directions.push_back(
      copyStream(destination, client, traffic, &TrafficCounter::countDown, cancel));
  app::Task<void> both = app::whenAll(std::move(directions));
  co_await both;
}

}  // namespace standin_core
