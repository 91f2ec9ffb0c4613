#pragma once
// An asynchronous HTTP client on the GLib main loop (libsoup 3).
//
// Copies share one session, its options and hooks. A request keeps that
// state alive until it ends, so a client may be dropped or replaced while
// its requests still run; the session is closed when the last copy and the
// last request are gone.
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/runtime/task.h"
#include "app/services/http/http_client_options.h"
#include "app/services/http/http_error.h"
#include "app/services/http/http_request.h"
#include "app/services/http/http_response.h"

namespace app {

class HttpClient {
 public:
  // Run in the order added: request hooks just before a request is sent,
  // response hooks on every response, before its status is judged, so a
  // failed request's HttpError carries the rewritten body.
  using RequestHook = std::function<void(HttpRequest&)>;
  using ResponseHook = std::function<void(HttpResponse&)>;

  explicit HttpClient(HttpClientOptions options);

  void addRequestHook(RequestHook hook);
  void addResponseHook(ResponseHook hook);

  // Cancels the requests running now and every later one: they fail with
  // HttpError::Kind::cancelled. Copies share the closing.
  void close();

  // The response of a 2xx status; throws HttpError for everything else.
  Task<HttpResponse> send(HttpRequest request) const;
  Task<HttpResponse> get(std::string url, HttpFields query = {}) const;
  Task<HttpResponse> post(std::string url, nlohmann::json body) const;

 private:
  struct Shared;
  static Task<HttpResponse> run(std::shared_ptr<const Shared> shared, HttpRequest request);

  std::shared_ptr<Shared> shared_;
};

}  // namespace app
