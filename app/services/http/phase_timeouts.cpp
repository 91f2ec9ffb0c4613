/*
 * Runs one timer over the successive phases of a request and records which limit ran out.
 */
#include "app/services/http/phase_timeouts.h"

namespace app {

PhaseTimeouts::PhaseTimeouts(const HttpClientOptions& options, GCancellable* cancellable)
    : options_(options), cancellable_(cancellable) {}

void PhaseTimeouts::enter(HttpError::Kind phase) {
  const std::chrono::milliseconds limit = limitOf(phase);
  if (limit.count() <= 0) {
    // Stops the previous phase's timer too, which would otherwise fire during this phase.
    timer_.cancel();
    return;
  }
  timer_.start(limit, [this, phase, limit] {
    // Recorded before cancelling, so code that reacts to the cancellation already finds the phase.
    expired_ = phase;
    expiredAfter_ = limit;
    g_cancellable_cancel(cancellable_);
  });
}

std::chrono::milliseconds PhaseTimeouts::limitOf(HttpError::Kind phase) const {
  switch (phase) {
    case HttpError::Kind::connectTimeout:
      return options_.connectTimeout;
    case HttpError::Kind::sendTimeout:
      return options_.sendTimeout;
    default:
      return options_.receiveTimeout;
  }
}

}  // namespace app
