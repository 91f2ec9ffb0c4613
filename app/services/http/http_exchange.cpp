#include "app/services/http/http_exchange.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>

#include "app/runtime/gio_async.h"
#include "app/services/log/app_logger.h"
#include "app/services/log/redaction.h"

namespace app {
namespace {

using Kind = HttpError::Kind;

constexpr std::size_t kChunkSize = 64 * 1024;

const char* phaseName(Kind phase) {
  switch (phase) {
    case Kind::connectTimeout:
      return "connect";
    case Kind::sendTimeout:
      return "send";
    default:
      return "receive";
  }
}

// Expiry of our own time-outs shows up as a cancellation and is handled in `failure`. A
// G_IO_ERROR_TIMED_OUT seen here comes from the layers below, such as a TCP connect the system
// gave up on.
Kind kindOf(const GError& error) {
  if (error.domain == G_TLS_ERROR) {
    return error.code == G_TLS_ERROR_BAD_CERTIFICATE ? Kind::badCertificate
                                                     : Kind::connectionFailed;
  }
  if (error.domain == G_RESOLVER_ERROR) return Kind::connectionFailed;
  if (error.domain != G_IO_ERROR) return Kind::other;
  switch (error.code) {
    case G_IO_ERROR_TIMED_OUT:
      return Kind::connectTimeout;
    case G_IO_ERROR_CONNECTION_REFUSED:
    case G_IO_ERROR_HOST_UNREACHABLE:
    case G_IO_ERROR_NETWORK_UNREACHABLE:
    case G_IO_ERROR_HOST_NOT_FOUND:
    case G_IO_ERROR_CONNECTION_CLOSED:  // also a broken pipe
    case G_IO_ERROR_NOT_CONNECTED:
    case G_IO_ERROR_PARTIAL_INPUT:
    case G_IO_ERROR_PROXY_FAILED:
    case G_IO_ERROR_PROXY_AUTH_FAILED:
    case G_IO_ERROR_PROXY_NEED_AUTH:
    case G_IO_ERROR_PROXY_NOT_ALLOWED:
      return Kind::connectionFailed;
    default:
      return Kind::other;
  }
}

// "scheme://host:port" of a message's current address; IPv6 hosts in
// brackets, so the result doubles as a pin key after the scheme.
std::string originOf(SoupMessage* message) {
  GUri* uri = soup_message_get_uri(message);
  if (uri == nullptr || g_uri_get_host(uri) == nullptr) return {};
  const std::string host = g_uri_get_host(uri);
  const bool v6 = host.find(':') != std::string::npos;
  std::string port = std::to_string(g_uri_get_port(uri));
  if (g_uri_get_port(uri) <= 0) port = std::string(g_uri_get_scheme(uri)) == "https" ? "443" : "80";
  return std::string(g_uri_get_scheme(uri)) + "://" + (v6 ? "[" + host + "]" : host) + ":" + port;
}

std::string megabytes(std::size_t bytes) {
  return std::to_string(bytes / (1024 * 1024)) + " MB";
}

// Closing with the cancelled cancellable drops the connection at once
// instead of draining the rest of a body nobody reads.
Task<void> closeStream(GInputStream* stream, GCancellable* cancellable) {
  auto closing = gioAsync([&](GAsyncReadyCallback done, gpointer data) {
    g_input_stream_close_async(stream, G_PRIORITY_DEFAULT, cancellable, done, data);
  });
  AsyncResultPtr result = co_await closing;
  // The outcome of the request is settled by now, so a close error is ignored. The caller's
  // reference to the stream ends here.
  g_input_stream_close_finish(stream, result.get(), nullptr);
  g_object_unref(stream);
}

}  // namespace

HttpExchange::HttpExchange(SoupMessage* message, const HttpClientOptions& options,
                           GCancellable* stop)
    : message_(message),
      options_(options),
      cancellable_(g_cancellable_new()),
      timeouts_(options, cancellable_),
      stop_(stop),
      origin_(originOf(message)) {
  handlers_.push_back(g_signal_connect(message, "wrote-headers", G_CALLBACK(onWroteHeaders), this));
  handlers_.push_back(g_signal_connect(message, "wrote-body", G_CALLBACK(onWroteBody), this));
  handlers_.push_back(
      g_signal_connect(message, "accept-certificate", G_CALLBACK(onAcceptCertificate), this));
  handlers_.push_back(g_signal_connect(message, "restarted", G_CALLBACK(onRestarted), this));
  if (stop_) stopHandler_ = g_cancellable_connect(stop_, G_CALLBACK(onStop), cancellable_, nullptr);
  timeouts_.enter(Kind::connectTimeout);
  if (const auto total = options.totalTimeout; total.count() > 0) {
    deadline_.start(total, [this, total] {
      refuse(HttpError(Kind::totalTimeout,
                       "request not finished within " + std::to_string(total.count()) + " ms"));
    });
  }
}

HttpExchange::~HttpExchange() {
  timeouts_.stop();
  deadline_.cancel();
  for (gulong id : handlers_) g_signal_handler_disconnect(message_, id);
  if (stop_) g_cancellable_disconnect(stop_, stopHandler_);
  g_object_unref(cancellable_);
}

// Headers can go out only once a connection is up, so this ends the connect phase.
void HttpExchange::onWroteHeaders(SoupMessage*, gpointer self) {
  static_cast<HttpExchange*>(self)->timeouts_.enter(Kind::sendTimeout);
}

void HttpExchange::onWroteBody(SoupMessage*, gpointer self) {
  static_cast<HttpExchange*>(self)->timeouts_.enter(Kind::receiveTimeout);
}

// Decided on the address being connected to now, which after a redirect is
// not the one the request started with.
gboolean HttpExchange::onAcceptCertificate(SoupMessage* message, GTlsCertificate* certificate,
                                           GTlsCertificateFlags, gpointer self) {
  auto* exchange = static_cast<HttpExchange*>(self);
  GUri* uri = soup_message_get_uri(message);
  const char* host = uri ? g_uri_get_host(uri) : nullptr;
  const auto& pins = exchange->options_.pins;
  if (host == nullptr || !pins || !mayPinUnverifiedCertificate(exchange->options_.tlsPolicy, host)) {
    return FALSE;
  }
  const std::string origin = originOf(message);
  const std::string endpoint = origin.substr(origin.find("://") + 3);
  switch (pins->check(endpoint, certificate)) {
    case CertificatePins::Verdict::pinnedNow:
      appLogger.info("[Http] trusting the certificate of " + endpoint + " from now on (" +
                     CertificatePins::fingerprintOf(certificate) + ")");
      return TRUE;
    case CertificatePins::Verdict::matches:
      return TRUE;
    case CertificatePins::Verdict::differs:
      exchange->refuse(HttpError(Kind::badCertificate,
                                 "the certificate of " + endpoint +
                                     " is not the one trusted there before; refused"));
      return FALSE;
    case CertificatePins::Verdict::notSaved:
      break;
  }
  exchange->refuse(HttpError(Kind::badCertificate,
                             "the certificate of " + endpoint + " could not be remembered"));
  return FALSE;
}

void HttpExchange::onRestarted(SoupMessage* message, gpointer self) {
  auto* exchange = static_cast<HttpExchange*>(self);
  if (!exchange->options_.sameOriginRedirectsOnly) return;
  if (originOf(message) == exchange->origin_) return;
  GUri* uri = soup_message_get_uri(message);
  gchar* target = uri ? g_uri_to_string(uri) : g_strdup("");
  exchange->refuse(HttpError(Kind::redirectRefused,
                             "redirect from " + exchange->origin_ + " to another address refused: " +
                                 redactSecrets(target)));
  g_free(target);
}

void HttpExchange::refuse(HttpError error) {
  if (!refusal_) refusal_ = std::move(error);
  g_cancellable_cancel(cancellable_);
}

// Passes the client-wide cancellation on to this one request. The opposite way is not linked, so a
// time-out here leaves other requests running.
void HttpExchange::onStop(GCancellable*, gpointer cancellable) {
  g_cancellable_cancel(G_CANCELLABLE(cancellable));
}

HttpError HttpExchange::failure(const GError& error) const {
  if (refusal_) return *refusal_;
  if (g_error_matches(&error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    if (const auto phase = timeouts_.expired()) {
      return HttpError(*phase, std::string(phaseName(*phase)) + " time-out after " +
                                   std::to_string(timeouts_.expiredAfter().count()) + " ms");
    }
    return HttpError(Kind::cancelled, "request cancelled");
  }
  return HttpError(kindOf(error), error.message);
}

Task<std::string> HttpExchange::run(SoupSession* session, SoupMessage* message,
                                    const HttpClientOptions& options, GCancellable* stop) {
  HttpExchange exchange(message, options, stop);
  GError* rawError = nullptr;

  auto sending = gioAsync([&](GAsyncReadyCallback done, gpointer data) {
    soup_session_send_async(session, message, G_PRIORITY_DEFAULT, exchange.cancellable_, done,
                            data);
  });
  AsyncResultPtr sent = co_await sending;
  GInputStream* stream = soup_session_send_finish(session, sent.get(), &rawError);
  if (stream == nullptr) throw exchange.failure(*ErrorPtr(rawError));

  const std::size_t limit = options.maxBodyBytes;
  SoupMessageHeaders* received = soup_message_get_response_headers(message);
  if (limit > 0 && soup_message_headers_get_encoding(received) == SOUP_ENCODING_CONTENT_LENGTH &&
      static_cast<std::uint64_t>(soup_message_headers_get_content_length(received)) > limit) {
    exchange.refuse(HttpError(Kind::tooLarge, "response of " +
                                                  std::to_string(soup_message_headers_get_content_length(received)) +
                                                  " bytes is over the limit of " + megabytes(limit)));
  }

  // The body is read straight into its string, so a large one is held once
  // (no piece buffers besides); a known length is reserved at once. The
  // receive time-out is a limit on silence: every piece re-arms it.
  std::string body;
  if (soup_message_headers_get_encoding(received) == SOUP_ENCODING_CONTENT_LENGTH &&
      !exchange.refusal_) {
    body.reserve(static_cast<std::size_t>(soup_message_headers_get_content_length(received)));
  }
  ErrorPtr readError;
  exchange.timeouts_.enter(Kind::receiveTimeout);
  while (!exchange.refusal_) {
    const std::size_t start = body.size();
    const std::size_t room = kChunkSize;
    if (start + room > body.capacity()) {
      // Doubling, but never past what the limit can need.
      std::size_t grown = std::max(start + room, body.capacity() * 2);
      if (limit > 0) grown = std::min(grown, limit + room);
      body.reserve(grown);
    }
    body.resize(start + room);
    auto reading = gioAsync([&](GAsyncReadyCallback done, gpointer data) {
      g_input_stream_read_async(stream, body.data() + start, room, G_PRIORITY_DEFAULT,
                                exchange.cancellable_, done, data);
    });
    AsyncResultPtr read = co_await reading;
    const gssize size = g_input_stream_read_finish(stream, read.get(), &rawError);
    body.resize(start + static_cast<std::size_t>(std::max<gssize>(size, 0)));
    if (size < 0) {
      readError.reset(rawError);
      break;
    }
    if (limit > 0 && body.size() > limit) {
      exchange.refuse(HttpError(Kind::tooLarge, "response body over the limit of " + megabytes(limit)));
      break;
    }
    if (size == 0) break;
    exchange.timeouts_.enter(Kind::receiveTimeout);
  }
  exchange.timeouts_.stop();
  if (readError) g_cancellable_cancel(exchange.cancellable_);
  auto closing = closeStream(stream, exchange.cancellable_);
  co_await closing;
  if (exchange.refusal_) throw *exchange.refusal_;
  if (readError) throw exchange.failure(*readError);
  co_return body;
}

}  // namespace app
