#pragma once
// Plain HTTP requests from tests to loopback servers, on the GLib main loop.
#include <libsoup/soup.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/runtime/task.h"

namespace testing_support {

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::string body;  // sent when not empty
  std::string contentType = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;
};

struct HttpReply {
  unsigned status = 0;
  std::string contentType;  // without parameters
  std::string body;
  SoupMessageHeaders* headers = nullptr;  // owned by the reply

  HttpReply() = default;
  HttpReply(HttpReply&& other) noexcept;
  HttpReply& operator=(HttpReply&& other) noexcept;
  ~HttpReply();
  std::string header(const char* name) const;
};

// Sends the request; a transport failure (refused, cancelled) throws
// std::runtime_error with GLib's message.
app::Task<HttpReply> httpFetch(SoupSession* session, HttpRequest request,
                               GCancellable* cancellable = nullptr);

// Runs httpFetch, pumping the loop. None when no answer came within
// `patience`; the request is then cancelled.
std::optional<HttpReply> fetchWithin(SoupSession* session, const HttpRequest& request,
                                     std::chrono::milliseconds patience = std::chrono::seconds(10));

}  // namespace testing_support
