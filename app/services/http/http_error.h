#pragma once
// A failed HTTP request: what went wrong and, when the server answered, its
// response (status and decoded body), so callers can show the server's own
// message.
#include <optional>
#include <stdexcept>
#include <string>

#include "app/services/http/http_response.h"

namespace app {

class HttpError : public std::runtime_error {
 public:
  enum class Kind {
    connectTimeout,    // no connection (name lookup, TCP, TLS) within the connect time-out
    sendTimeout,       // the request body was not sent within the send time-out
    receiveTimeout,    // the server went quiet for longer than the receive time-out
    connectionFailed,  // refused, unreachable, name not resolved, connection lost
    badCertificate,    // the server's certificate was not accepted
    badStatus,         // the server answered with a status outside 200–299
    totalTimeout,      // the whole request outlasted the client's total deadline
    tooLarge,          // the body is longer than the client accepts
    redirectRefused,   // a redirect to another scheme, host or port
    insecureTransport, // credentials would have gone out over plain http
    cancelled,         // the client was closed while the request ran
    other,             // a URL that cannot be sent, a broken response
  };

  HttpError(Kind kind, const std::string& message, std::optional<HttpResponse> response = {});

  Kind kind() const { return kind_; }
  bool isTimeout() const;
  // The response's status; 0 when no response arrived.
  unsigned status() const { return response_ ? response_->status : 0; }
  const std::optional<HttpResponse>& response() const { return response_; }

 private:
  Kind kind_;
  std::optional<HttpResponse> response_;
};

}  // namespace app
