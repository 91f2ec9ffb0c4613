#pragma once
// One request on the wire: sends a prepared message, holds each phase to its
// time-out (connecting, sending, then every silence while receiving) and the
// whole request to the total deadline, applies the client's certificate and
// redirect policies and reads the body up to the client's size limit.
#include <gio/gio.h>
#include <libsoup/soup.h>

#include <optional>
#include <string>
#include <vector>

#include "app/runtime/task.h"
#include "app/services/http/http_client_options.h"
#include "app/services/http/http_error.h"
#include "app/runtime/timer.h"
#include "app/services/http/phase_timeouts.h"

namespace app {

class HttpExchange {
 public:
  // The body of the response; the status and headers are on `message`.
  // Throws HttpError for every failure before the body is complete. `stop`
  // (may be null) cancels the exchange when it is cancelled. The session,
  // the message, the options and `stop` must outlive the task.
  static Task<std::string> run(SoupSession* session, SoupMessage* message,
                               const HttpClientOptions& options, GCancellable* stop);

  HttpExchange(const HttpExchange&) = delete;
  HttpExchange& operator=(const HttpExchange&) = delete;

 private:
  HttpExchange(SoupMessage* message, const HttpClientOptions& options, GCancellable* stop);
  ~HttpExchange();

  // The error to report for a failed step: ours when we stopped it (a
  // time-out, a refused redirect or certificate, a body too large).
  HttpError failure(const GError& error) const;
  // Ends the exchange with `error` (the first reason given wins).
  void refuse(HttpError error);

  static void onWroteHeaders(SoupMessage*, gpointer self);
  static void onWroteBody(SoupMessage*, gpointer self);
  static gboolean onAcceptCertificate(SoupMessage*, GTlsCertificate*, GTlsCertificateFlags,
                                      gpointer self);
  static void onRestarted(SoupMessage*, gpointer self);
  static void onStop(GCancellable*, gpointer cancellable);

  SoupMessage* message_;
  const HttpClientOptions& options_;
  GCancellable* cancellable_;
  PhaseTimeouts timeouts_;
  GCancellable* stop_;
  gulong stopHandler_ = 0;
  Timer deadline_;
  std::optional<HttpError> refusal_;
  // Scheme, host and port the request was sent to first.
  std::string origin_;
  std::vector<gulong> handlers_;
};

}  // namespace app
