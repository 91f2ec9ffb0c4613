#pragma once
// A bare HTTP/1.1 server on 127.0.0.1 that answers every connection with one
// long text body made up on the fly, at a chosen pace: huge bodies without
// holding them in memory, or a server that drips. Writes never block, so the
// client on the same main loop keeps reading.
#include <gio/gio.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <vector>

namespace testing_support {

struct StreamedBody {
  std::size_t size = 0;
  // Sent as Content-Length; otherwise the body ends when the connection does.
  bool announced = true;
  // Up to this many bytes every `gap`.
  std::size_t bytesPerTick = 256 * 1024;
  std::chrono::milliseconds gap{1};
};

class StreamingServer {
 public:
  explicit StreamingServer(StreamedBody body);  // throws std::runtime_error when it cannot listen
  ~StreamingServer();
  StreamingServer(const StreamingServer&) = delete;
  StreamingServer& operator=(const StreamingServer&) = delete;

  std::string url(const std::string& path = "/") const;
  // Body bytes written so far, over all connections.
  std::size_t bodyBytesSent() const { return sent_; }

 private:
  struct Connection;
  static gboolean onIncoming(GSocketService*, GSocketConnection* connection, GObject*,
                             gpointer self);
  static gboolean onTick(gpointer connection);

  StreamedBody body_;
  GSocketService* service_ = nullptr;
  int port_ = 0;
  std::size_t sent_ = 0;
  std::vector<std::unique_ptr<Connection>> connections_;
};

}  // namespace testing_support
