#include "app/services/http/http_client.h"

#include <glib.h>

#include "app/runtime/glib_ptr.h"
#include "app/services/http/http_exchange.h"
#include "app/services/http/json_off_loop.h"
#include "app/services/log/redaction.h"

namespace app {
namespace {

std::string escaped(const std::string& text) {
  gchar* escaped = g_uri_escape_string(text.c_str(), nullptr, FALSE);
  std::string result(escaped);
  g_free(escaped);
  return result;
}

bool isAbsolute(const std::string& url) {
  return url.find("://") != std::string::npos;
}

std::string fullUrl(const HttpClientOptions& options, const HttpRequest& request) {
  std::string url = isAbsolute(request.url) ? request.url : options.baseUrl + request.url;
  // The URL may already carry a query: "/a?x=1" with the pair y = "b c" becomes "/a?x=1&y=b%20c".
  // The base URL is joined as it is, with no slash added.
  char separator = url.find('?') == std::string::npos ? '?' : '&';
  for (const auto& [name, value] : request.query) {
    url.append(1, separator).append(escaped(name)).append("=").append(escaped(value));
    separator = '&';
  }
  return url;
}

// None for anything but an http(s) URL with a host (libsoup would only
// complain on the console).
SoupMessage* messageFor(const std::string& method, const std::string& url) {
  GUri* uri = g_uri_parse(url.c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), nullptr);
  if (uri == nullptr) return nullptr;
  const std::string scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  SoupMessage* message = nullptr;
  if ((scheme == "http" || scheme == "https") && host != nullptr && *host != '\0') {
    // The message holds its own reference to the URI, so ours can be released below.
    message = soup_message_new_from_uri(method.c_str(), uri);
  }
  g_uri_unref(uri);
  return message;
}

// Expects the bare media type without parameters. The suffix test also admits types such as
// "application/problem+json".
bool declaresJson(const std::string& mediaType) {
  return mediaType == "application/json" || mediaType == "text/json" ||
         mediaType.ends_with("+json");
}

void setBody(SoupMessage* message, const HttpRequest& request) {
  std::string text;
  // A content type set on the request wins over the defaults below.
  std::string contentType = request.contentType;
  if (const auto* json = std::get_if<nlohmann::json>(&request.body)) {
    text = json->dump();
    if (contentType.empty()) contentType = "application/json";
  } else if (const auto* plain = std::get_if<std::string>(&request.body)) {
    text = *plain;
    if (contentType.empty()) contentType = "text/plain; charset=utf-8";
  } else {
    // Neither JSON nor text: the message goes out without a body.
    return;
  }
  // GBytes takes a copy, so the local text may go before the message is sent.
  GBytes* bytes = g_bytes_new(text.data(), text.size());
  soup_message_set_request_body_from_bytes(message, contentType.c_str(), bytes);
  g_bytes_unref(bytes);
}

// A header that occurs several times, such as Set-Cookie, gives one entry for each occurrence.
HttpFields headersOf(SoupMessageHeaders* headers) {
  HttpFields fields;
  SoupMessageHeadersIter iter;
  soup_message_headers_iter_init(&iter, headers);
  const char* name = nullptr;
  const char* value = nullptr;
  while (soup_message_headers_iter_next(&iter, &name, &value)) fields.emplace_back(name, value);
  return fields;
}

}  // namespace

struct HttpClient::Shared {
  // The parameter has been moved from by the time the session is made, hence `this->options`. The
  // member `options` must stay declared before `session`, since members are initialised in
  // declaration order.
  explicit Shared(HttpClientOptions options)
      : options(std::move(options)),
        session(soup_session_new_with_options(
            "max-conns", static_cast<int>(this->options.maxConnections), "max-conns-per-host",
            static_cast<int>(this->options.maxConnectionsPerHost), nullptr)),
        closing(g_cancellable_new()) {
    // libsoup would follow the desktop's proxy settings by default.
    GProxyResolver* resolver = nullptr;
    if (!this->options.proxyUrl.empty()) {
      resolver = g_simple_proxy_resolver_new(this->options.proxyUrl.c_str(), nullptr);
    }
    // A null resolver means direct connections. The session keeps its own reference, so ours is
    // dropped next.
    soup_session_set_proxy_resolver(session, resolver);
    if (resolver) g_object_unref(resolver);
  }
  // Each running request holds this block, so none is left in `run` when the abort comes; it
  // closes the idle connections.
  ~Shared() {
    soup_session_abort(session);
    g_object_unref(session);
    g_object_unref(closing);
  }
  Shared(const Shared&) = delete;
  Shared& operator=(const Shared&) = delete;

  HttpClientOptions options;
  SoupSession* session;
  GCancellable* closing;
  std::vector<RequestHook> requestHooks;
  std::vector<ResponseHook> responseHooks;
};

HttpClient::HttpClient(HttpClientOptions options)
    : shared_(std::make_shared<Shared>(std::move(options))) {}

void HttpClient::addRequestHook(RequestHook hook) {
  shared_->requestHooks.push_back(std::move(hook));
}

// The list is read when a response arrives, so a hook added while a request runs still applies to
// that request.
void HttpClient::addResponseHook(ResponseHook hook) {
  shared_->responseHooks.push_back(std::move(hook));
}

// The cancellable is never reset, so closing is final for this client and its copies.
void HttpClient::close() {
  g_cancellable_cancel(shared_->closing);
}

Task<HttpResponse> HttpClient::send(HttpRequest request) const {
  return run(shared_, std::move(request));
}

Task<HttpResponse> HttpClient::get(std::string url, HttpFields query) const {
  return send(HttpRequest{.method = "GET", .url = std::move(url), .query = std::move(query)});
}

Task<HttpResponse> HttpClient::post(std::string url, nlohmann::json body) const {
  return send(HttpRequest{.method = "POST", .url = std::move(url), .body = std::move(body)});
}

Task<HttpResponse> HttpClient::run(std::shared_ptr<const Shared> shared, HttpRequest request) {
  const HttpClientOptions& options = shared->options;
  for (const RequestHook& hook : shared->requestHooks) hook(request);

  const std::string url = fullUrl(options, request);
  GObjectPtr<SoupMessage> message(messageFor(request.method, url));
  if (!message) throw HttpError(HttpError::Kind::other, "not a URL that can be requested: " + redactSecrets(url));
  SoupMessageHeaders* headers = soup_message_get_request_headers(message.get());
  for (const auto& [name, value] : options.headers) {
    soup_message_headers_replace(headers, name.c_str(), value.c_str());
  }
  for (const auto& [name, value] : request.headers) {
    soup_message_headers_replace(headers, name.c_str(), value.c_str());
  }
  setBody(message.get(), request);

  auto exchange = HttpExchange::run(shared->session, message.get(), options, shared->closing);
  std::string body = co_await exchange;

  HttpResponse response;
  response.status = soup_message_get_status(message.get());
  SoupMessageHeaders* received = soup_message_get_response_headers(message.get());
  const char* mediaType = soup_message_headers_get_content_type(received, nullptr);
  response.contentType = mediaType ? mediaType : "";
  response.headers = headersOf(received);
  if (options.responseType == ResponseType::json && declaresJson(response.contentType)) {
    Task<nlohmann::json> decoding = decodeJsonOffLoop(body);
    nlohmann::json decoded = co_await decoding;
    if (!decoded.is_discarded()) response.json = std::move(decoded);
  }
  response.text = std::move(body);
  for (const ResponseHook& hook : shared->responseHooks) hook(response);

  if (response.status < 200 || response.status > 299) {
    const std::string what = "HTTP status " + std::to_string(response.status);
    throw HttpError(HttpError::Kind::badStatus, what, std::move(response));
  }
  co_return response;
}

}  // namespace app
