#pragma once
// The request head a client sends to the mixed inbound when it speaks HTTP:
// CONNECT host:port for a tunnel, or a request in absolute form
// ("GET http://host/path HTTP/1.1") to be forwarded.
#include <glib.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace standin_core {

// A request the inbound refuses, with the status of its answer.
class HttpProxyRefusal : public std::runtime_error {
 public:
  HttpProxyRefusal(unsigned status, const std::string& what)
      : std::runtime_error(what), status_(status) {}
  unsigned status() const { return status_; }

 private:
  unsigned status_;
};

struct HttpProxyRequest {
  std::size_t headLength = 0;  // bytes of the head, its blank line included
  bool tunnel = false;         // CONNECT: after the answer the bytes are the client's own
  std::string host;
  guint16 port = 0;
  // A plain request: its head as the destination gets it (origin form,
  // without the proxy's headers, closing the connection after the answer so
  // every request on a client connection is routed on its own).
  std::string forwardedHead;
};

// None while the head is incomplete; throws HttpProxyRefusal for a head the
// inbound cannot serve (malformed, too large, not for a proxy).
std::optional<HttpProxyRequest> parseHttpProxyRequest(std::string_view data);

// The inbound's own answer: 200 opens a tunnel; other statuses end the
// connection.
std::string httpProxyAnswer(unsigned status);

}  // namespace standin_core
