#pragma once
// How an HttpClient connects and what it sends with every request.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "app/services/http/certificate_pins.h"
#include "app/services/http/http_request.h"
#include "app/services/http/tls_policy.h"

namespace app {

enum class ResponseType {
  json,  // bodies the server declares as JSON are decoded
  text,  // bodies stay text; a response hook may decode them
};

struct HttpClientOptions {
  // Prefix of relative request URLs (requests with a scheme ignore it).
  std::string baseUrl;
  // Zero means no limit. The connect time-out covers name lookup, TCP, TLS
  // and waiting for a free connection; the receive time-out is the longest
  // silence allowed from the end of sending until the last body byte.
  std::chrono::milliseconds connectTimeout{0};
  std::chrono::milliseconds sendTimeout{0};
  std::chrono::milliseconds receiveTimeout{0};
  // The longest a whole request may take, redirects and body included, so a
  // server that answers one byte at a time cannot hold it forever.
  std::chrono::milliseconds totalTimeout{std::chrono::seconds(60)};
  // The longest body accepted, announced (Content-Length) or read.
  std::size_t maxBodyBytes = 4 * 1024 * 1024;
  // A redirect to another scheme, host or port fails the request instead of
  // taking its headers (the sign-in token) somewhere else.
  bool sameOriginRedirectsOnly = false;
  HttpFields headers;
  // "http://host:port" of an HTTP proxy for every request. Empty: direct,
  // also when the desktop has a system proxy set (which may point at the
  // core this program runs).
  std::string proxyUrl;
  TlsPolicy tlsPolicy = TlsPolicy::verify;
  // Where TlsPolicy::pinIpLiteralOnFirstUse keeps its pins; without one that
  // policy verifies like TlsPolicy::verify.
  std::optional<CertificatePins> pins;
  ResponseType responseType = ResponseType::json;
  // Requests beyond these limits wait for a free connection. Discovery sends
  // all probes at once, so one slow host must not hold back the others.
  unsigned maxConnections = 64;
  unsigned maxConnectionsPerHost = 32;
};

}  // namespace app
