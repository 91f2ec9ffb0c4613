#include "app/services/http/http_exchange.h"

#include <chrono>
#include <memory>

#include "app/runtime/gio_async.h"

namespace app {
namespace {

using Kind = HttpError::Kind;

constexpr gsize kChunkSize = 64 * 1024;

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

// Closing with the cancelled cancellable drops the connection at once
// instead of draining the rest of a body nobody reads.
Task<void> closeStream(GInputStream* stream, GCancellable* cancellable) {
  auto closing = gioAsync([&](GAsyncReadyCallback done, gpointer data) {
    g_input_stream_close_async(stream, G_PRIORITY_DEFAULT, cancellable, done, data);
  });
  AsyncResultPtr result = co_await closing;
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
      stop_(stop) {
  if (GUri* uri = soup_message_get_uri(message); uri && g_uri_get_host(uri)) {
    host_ = g_uri_get_host(uri);
  }
  handlers_.push_back(g_signal_connect(message, "wrote-headers", G_CALLBACK(onWroteHeaders), this));
  handlers_.push_back(g_signal_connect(message, "wrote-body", G_CALLBACK(onWroteBody), this));
  handlers_.push_back(
      g_signal_connect(message, "accept-certificate", G_CALLBACK(onAcceptCertificate), this));
  if (stop_) stopHandler_ = g_cancellable_connect(stop_, G_CALLBACK(onStop), cancellable_, nullptr);
  timeouts_.enter(Kind::connectTimeout);
}

HttpExchange::~HttpExchange() {
  timeouts_.stop();
  for (gulong id : handlers_) g_signal_handler_disconnect(message_, id);
  if (stop_) g_cancellable_disconnect(stop_, stopHandler_);
  g_object_unref(cancellable_);
}

void HttpExchange::onWroteHeaders(SoupMessage*, gpointer self) {
  static_cast<HttpExchange*>(self)->timeouts_.enter(Kind::sendTimeout);
}

void HttpExchange::onWroteBody(SoupMessage*, gpointer self) {
  static_cast<HttpExchange*>(self)->timeouts_.enter(Kind::receiveTimeout);
}

gboolean HttpExchange::onAcceptCertificate(SoupMessage*, GTlsCertificate*, GTlsCertificateFlags,
                                           gpointer self) {
  const auto* exchange = static_cast<HttpExchange*>(self);
  return acceptsUnverifiedCertificate(exchange->options_.tlsPolicy, exchange->host_);
}

void HttpExchange::onStop(GCancellable*, gpointer cancellable) {
  g_cancellable_cancel(G_CANCELLABLE(cancellable));
}

HttpError HttpExchange::failure(const GError& error) const {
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

  // The receive time-out is a limit on silence: every piece re-arms it.
  std::string body;
  ErrorPtr readError;
  exchange.timeouts_.enter(Kind::receiveTimeout);
  for (;;) {
    auto reading = gioAsync([&](GAsyncReadyCallback done, gpointer data) {
      g_input_stream_read_bytes_async(stream, kChunkSize, G_PRIORITY_DEFAULT, exchange.cancellable_,
                                      done, data);
    });
    AsyncResultPtr read = co_await reading;
    GBytes* chunk = g_input_stream_read_bytes_finish(stream, read.get(), &rawError);
    if (chunk == nullptr) {
      readError.reset(rawError);
      break;
    }
    gsize size = 0;
    const auto* bytes = static_cast<const char*>(g_bytes_get_data(chunk, &size));
    body.append(bytes ? bytes : "", size);
    g_bytes_unref(chunk);
    if (size == 0) break;
    exchange.timeouts_.enter(Kind::receiveTimeout);
  }
  exchange.timeouts_.stop();
  if (readError) g_cancellable_cancel(exchange.cancellable_);
  auto closing = closeStream(stream, exchange.cancellable_);
  co_await closing;
  if (readError) throw exchange.failure(*readError);
  co_return body;
}

}  // namespace app
