/*
 * Sends one libsoup request as a coroutine and copies the response into a reply that outlives the
 * message. httpFetch suspends until GIO calls back, so the GLib main loop has to run for it to
 * end. fetchWithin does that pumping itself and turns a timeout into a cancellation and an empty
 * optional. Each reply holds its own reference to the response headers, hence the hand-written
 * moves and destructor.
 */
#include "tests/support/http_fetch.h"

#include <stdexcept>

#include "app/runtime/gio_async.h"
#include "tests/support/loop.h"
#include "tests/support/task_result.h"

namespace testing_support {

// Taking the pointer out of `other` leaves null there, so the two destructors do not release the
// same reference twice.
HttpReply::HttpReply(HttpReply&& other) noexcept
    : status(other.status),
      contentType(std::move(other.contentType)),
      body(std::move(other.body)),
      headers(std::exchange(other.headers, nullptr)) {}

HttpReply& HttpReply::operator=(HttpReply&& other) noexcept {
  // Without this test a self-move would release the headers and then go on using them.
  if (this != &other) {
    if (headers) soup_message_headers_unref(headers);
    status = other.status;
    contentType = std::move(other.contentType);
    body = std::move(other.body);
    headers = std::exchange(other.headers, nullptr);
  }
  return *this;
}

HttpReply::~HttpReply() {
  if (headers) soup_message_headers_unref(headers);
}

std::string HttpReply::header(const char* name) const {
  // An absent header and an empty one both give "", and so does a reply with no headers, such as
  // one moved from.
  const char* value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
  return value ? value : "";
}

app::Task<HttpReply> httpFetch(SoupSession* session, HttpRequest request,
                               GCancellable* cancellable) {
  SoupMessage* msg = soup_message_new(request.method.c_str(), request.url.c_str());
  if (!msg) throw std::runtime_error("not a URL: " + request.url);
  SoupMessageHeaders* headers = soup_message_get_request_headers(msg);
  for (const auto& [name, value] : request.headers) {
    soup_message_headers_replace(headers, name.c_str(), value.c_str());
  }
  // This runs after the header loop, so for a request with a body `contentType` replaces a
  // Content-Type given in `headers`.
  if (!request.body.empty()) {
    GBytes* body = g_bytes_new(request.body.data(), request.body.size());
    soup_message_set_request_body_from_bytes(msg, request.contentType.c_str(), body);
    g_bytes_unref(body);
  }
  // Keep the session alive until GIO calls back, even if the test drops it.
  g_object_ref(session);
  // Capturing by reference works across the suspension because these variables live in the
  // coroutine frame.
  const auto send = [&](GAsyncReadyCallback done, gpointer data) {
    soup_session_send_and_read_async(session, msg, G_PRIORITY_DEFAULT, cancellable, done, data);
  };
  app::Task<app::AsyncResultPtr> sending = app::gioAsync(send);
  app::AsyncResultPtr result = co_await sending;
  GError* error = nullptr;
  GBytes* bytes = soup_session_send_and_read_finish(session, result.get(), &error);
  g_object_unref(session);
  // Only a transport failure gives null; an HTTP error such as 404 comes back as an ordinary reply
  // with that status.
  if (!bytes) {
    const std::string message = error->message;
    g_error_free(error);
    g_object_unref(msg);
    throw std::runtime_error(message);
  }
  HttpReply reply;
  reply.status = soup_message_get_status(msg);
  SoupMessageHeaders* responseHeaders = soup_message_get_response_headers(msg);
  const char* contentType = soup_message_headers_get_content_type(responseHeaders, nullptr);
  reply.contentType = contentType ? contentType : "";
  reply.headers = soup_message_headers_ref(responseHeaders);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  reply.body.assign(data ? data : "", size);
  g_bytes_unref(bytes);
  g_object_unref(msg);
  co_return reply;
}

std::optional<HttpReply> fetchWithin(SoupSession* session, const HttpRequest& request,
                                     std::chrono::milliseconds patience) {
  GCancellable* cancellable = g_cancellable_new();
  app::Task<HttpReply> task = httpFetch(session, request, cancellable);
  const bool answered = pumpUntil([&] { return task.done(); }, patience);
  if (!answered) {
    g_cancellable_cancel(cancellable);
    // Cancelling only takes effect through the loop. Pumping again lets the coroutine finish and
    // release its message and session.
    pumpUntil([&] { return task.done(); });
  }
  g_object_unref(cancellable);
  if (!answered) {
    try {
      resultOf(task);
    } catch (const std::exception&) {
      // The cancellation's own error: expected.
    }
    // A reply that slips in after the deadline is dropped too, so the outcome depends on
    // `patience` alone.
    return std::nullopt;
  }
  return resultOf(task);
}

}  // namespace testing_support
