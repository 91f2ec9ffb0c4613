#pragma once
// The time-outs of one request, phase by phase: each step forward re-arms the
// timer with the limit of the phase entered; when a limit passes, the
// request's cancellable is cancelled and the phase is remembered, so the
// cancellation can be reported as that time-out.
#include <gio/gio.h>

#include <chrono>
#include <optional>

#include "app/runtime/timer.h"
#include "app/services/http/http_client_options.h"
#include "app/services/http/http_error.h"

namespace app {

class PhaseTimeouts {
 public:
  // Both must outlive this object.
  PhaseTimeouts(const HttpClientOptions& options, GCancellable* cancellable);

  // `phase` is one of the three time-out kinds; a zero limit means none.
  void enter(HttpError::Kind phase);
  void stop() { timer_.cancel(); }

  // The phase whose limit passed, if one did.
  std::optional<HttpError::Kind> expired() const { return expired_; }
  std::chrono::milliseconds expiredAfter() const { return expiredAfter_; }

 private:
  std::chrono::milliseconds limitOf(HttpError::Kind phase) const;

  const HttpClientOptions& options_;
  GCancellable* cancellable_;
  Timer timer_;
  std::optional<HttpError::Kind> expired_;
  std::chrono::milliseconds expiredAfter_{0};
};

}  // namespace app
