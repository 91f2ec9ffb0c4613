#pragma once
// A TCP listener on 127.0.0.1 that accepts connections and never says a
// word: a TLS client connecting to it hangs in the handshake, which is how
// tests hold a request in its connecting phase.
#include <gio/gio.h>

#include <vector>

namespace testing_support {

class SilentTcpServer {
 public:
  SilentTcpServer();  // throws std::runtime_error when it cannot listen
  ~SilentTcpServer();
  SilentTcpServer(const SilentTcpServer&) = delete;
  SilentTcpServer& operator=(const SilentTcpServer&) = delete;

  int port() const { return port_; }

 private:
  static gboolean onIncoming(GSocketService*, GSocketConnection* connection, GObject*,
                             gpointer self);

  GSocketService* service_ = nullptr;
  int port_ = 0;
  std::vector<GSocketConnection*> connections_;
};

// Binds 127.0.0.1 on a free port the system picks and returns it. Throws
// std::runtime_error when it cannot.
int bindLoopback(GSocketListener* listener);

// A loopback port that nothing listens on (bound, then released), so a
// connection to it is refused.
int refusingLoopbackPort();

}  // namespace testing_support
