#pragma once
// Awaitable reads, writes and connects on GIO streams. Each throws IoError
// on failure, a cancellation included.
#include <gio/gio.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "app/runtime/gio_async.h"
#include "app/runtime/task.h"

namespace standin_core {

// A failed operation: GLib's message, and its code when it is a GIO error
// (G_IO_ERROR_FAILED otherwise).
class IoError : public std::runtime_error {
 public:
  IoError(const std::string& message, GIOErrorEnum code)
      : std::runtime_error(message), code_(code) {}
  GIOErrorEnum code() const { return code_; }

 private:
  GIOErrorEnum code_;
};

using ConnectionPtr = std::unique_ptr<GSocketConnection, app::GObjectUnref>;

// What has arrived, up to `limit` bytes; "" at the end of the stream.
app::Task<std::string> readSome(GInputStream* stream, GCancellable* cancel,
                                std::size_t limit = 16 * 1024);
app::Task<void> writeAll(GOutputStream* stream, std::string data, GCancellable* cancel);
// A direct TCP connection. Never through a proxy: the desktop's proxy may be
// this very core.
app::Task<ConnectionPtr> connectTcp(std::string host, guint16 port, GCancellable* cancel);

}  // namespace standin_core
