/*
 * Times one HTTP GET in a libsoup session of its own and reports a measured delay, a time-out or a
 * failure. probeDelay is a coroutine that suspends while the request runs; a ProbeCancellation in
 * its frame lets either the timer or the owner's cancellable stop the request. The timer sits on
 * the default main context, which must be running for the time-out to fire.
 */
#include "tools/standin_core/delay_probe.h"

#include <libsoup/soup.h>

#include <algorithm>

#include "app/runtime/gio_async.h"

namespace standin_core {

namespace {

// Cancels the probe's request when the time-out passes or its owner cancels.
struct ProbeCancellation {
  GCancellable* request = g_cancellable_new();
  GCancellable* owner = nullptr;
  gulong ownerLink = 0;
  guint timer = 0;
  bool timedOut = false;

  ProbeCancellation(std::chrono::milliseconds timeout, GCancellable* ownerCancel)
      : owner(ownerCancel) {
    timer = g_timeout_add(static_cast<guint>(timeout.count()), &ProbeCancellation::onTimeout, this);
    if (owner) {
      // If the owner is already cancelled, the callback runs at once and the link is 0, so the
      // destructor has nothing to disconnect.
      ownerLink = g_cancellable_connect(owner, G_CALLBACK(&ProbeCancellation::onOwnerCancel),
                                        request, nullptr);
    }
  }
  ~ProbeCancellation() {
    if (timer) g_source_remove(timer);
    if (ownerLink) g_cancellable_disconnect(owner, ownerLink);
    g_object_unref(request);
  }
  // The timer holds a pointer to this object, so it must not be copied.
  ProbeCancellation(const ProbeCancellation&) = delete;
  ProbeCancellation& operator=(const ProbeCancellation&) = delete;

  static gboolean onTimeout(gpointer self) {
    auto* cancellation = static_cast<ProbeCancellation*>(self);
    // The source goes away on return; clearing the id keeps the destructor from removing it again.
    cancellation->timer = 0;
    cancellation->timedOut = true;
    g_cancellable_cancel(cancellation->request);
    return G_SOURCE_REMOVE;
  }
  static void onOwnerCancel(GCancellable*, gpointer request) {
    g_cancellable_cancel(G_CANCELLABLE(request));
  }
};

}  // namespace

app::Task<DelayOutcome> probeDelay(std::string url, std::chrono::milliseconds timeout,
                                   GCancellable* cancel) {
  SoupMessage* message = soup_message_new(SOUP_METHOD_GET, url.c_str());
  // An address that can't be parsed gives the default outcome, kFailed.
  if (message == nullptr) co_return DelayOutcome{};
  SoupSession* session = soup_session_new();
  // The desktop's proxy may point at this very core: reach the address directly.
  soup_session_set_proxy_resolver(session, nullptr);
  ProbeCancellation cancellation(timeout, cancel);
  const gint64 started = g_get_monotonic_time();
  const auto send = [&](GAsyncReadyCallback done, gpointer data) {
    soup_session_send_async(session, message, G_PRIORITY_DEFAULT, cancellation.request, done, data);
  };
  app::Task<app::AsyncResultPtr> sending = app::gioAsync(send);
  const app::AsyncResultPtr result = co_await sending;
  const gint64 elapsedUs = g_get_monotonic_time() - started;
  GInputStream* body = soup_session_send_finish(session, result.get(), nullptr);
  const bool answered = body != nullptr;
  if (body) g_object_unref(body);
  soup_session_abort(session);
  g_object_unref(session);
  g_object_unref(message);

  // 25900 microseconds become 25 ms; 400 would become 0 and are raised to 1.
  if (answered) {
    // A 0 in the history means a failed test, so even a sub-millisecond answer counts as 1.
    co_return DelayOutcome{DelayOutcome::Kind::kMeasured,
                           std::max(1, static_cast<int>(elapsedUs / 1000))};
  }
  // The flag is needed because a time-out and an owner's cancellation both end the request the
  // same way.
  co_return DelayOutcome{
      cancellation.timedOut ? DelayOutcome::Kind::kTimedOut : DelayOutcome::Kind::kFailed, 0};
}

}  // namespace standin_core
