/*
 * Turns the bytes a proxy client has sent so far into a request, calling for more until the blank
 * line has arrived. The head is parsed by libsoup, then CONNECT yields just a host and port, while
 * other methods are rewritten into a new head for the destination. The parser keeps nothing
 * between calls, so the caller passes the whole buffer again each time and uses headLength to find
 * what follows the head.
 */
#include "tools/standin_core/http_proxy_request.h"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <array>

namespace standin_core {

namespace {

constexpr std::size_t kMaxHeadLength = 64 * 1024;
constexpr std::string_view kEndOfHead = "\r\n\r\n";
// Headers meant for the proxy or for this one connection only.
constexpr std::array<const char*, 5> kHopHeaders{"Proxy-Connection", "Proxy-Authorization",
                                                 "Connection", "Keep-Alive", "Upgrade"};

struct ParsedHead {
  std::string method;
  std::string target;
  SoupHTTPVersion version = SOUP_HTTP_1_1;
  // Owned and released by the destructor, also when parsing or a later check throws; a copy would
  // release it twice.
  SoupMessageHeaders* headers = nullptr;

  ParsedHead() = default;
  ParsedHead(const ParsedHead&) = delete;
  ParsedHead& operator=(const ParsedHead&) = delete;
  ~ParsedHead() {
    if (headers) soup_message_headers_unref(headers);
  }
};

void parseHead(std::string_view head, ParsedHead& parsed) {
  parsed.headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_REQUEST);
  char* method = nullptr;
  char* target = nullptr;
  const guint status =
      soup_headers_parse_request(head.data(), static_cast<int>(head.size()), parsed.headers,
                                 &method, &target, &parsed.version);
  // On failure libsoup returns an HTTP status meant for the client, so it is passed on as the
  // refusal's status.
  if (status != SOUP_STATUS_OK) {
    g_free(method);
    g_free(target);
    throw HttpProxyRefusal(status, "malformed request head");
  }
  parsed.method = method;
  parsed.target = target;
  g_free(method);
  g_free(target);
}

std::string authority(const std::string& host, int port, int defaultPort) {
  // An IPv6 literal needs brackets to keep its colons apart from the port: "::1" with 8080 gives
  // "[::1]:8080", while "example.com" with 80 stays "example.com".
  const std::string name = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  return port == defaultPort ? name : name + ":" + std::to_string(port);
}

HttpProxyRequest tunnelRequest(const ParsedHead& head) {
  // Default port 0 marks a missing port: "example.com:443" passes, "example.com" ends up with port
  // 0 and is refused below.
  GSocketConnectable* address = g_network_address_parse(head.target.c_str(), 0, nullptr);
  if (address == nullptr) throw HttpProxyRefusal(400, "CONNECT needs host:port");
  HttpProxyRequest request;
  request.tunnel = true;
  request.host = g_network_address_get_hostname(G_NETWORK_ADDRESS(address));
  request.port = g_network_address_get_port(G_NETWORK_ADDRESS(address));
  g_object_unref(address);
  if (request.host.empty() || request.port == 0) {
    throw HttpProxyRefusal(400, "CONNECT needs host:port");
  }
  return request;
}

HttpProxyRequest forwardedRequest(const ParsedHead& head) {
  // The encoded flag keeps percent escapes as the client wrote them. A target such as "/path" has
  // no scheme, fails to parse and is refused.
  GUri* uri = g_uri_parse(head.target.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (uri == nullptr || g_strcmp0(g_uri_get_scheme(uri), "http") != 0 ||
      g_uri_get_host(uri) == nullptr || *g_uri_get_host(uri) == '\0') {
    if (uri) g_uri_unref(uri);
    throw HttpProxyRefusal(400, "a proxy request needs an absolute http:// address");
  }
  HttpProxyRequest request;
  request.host = g_uri_get_host(uri);
  const int port = g_uri_get_port(uri) > 0 ? g_uri_get_port(uri) : 80;
  request.port = static_cast<guint16>(port);
  std::string target = *g_uri_get_path(uri) ? g_uri_get_path(uri) : "/";
  if (g_uri_get_query(uri)) target += std::string("?") + g_uri_get_query(uri);
  g_uri_unref(uri);

  std::string forwarded = head.method + " " + target +
                          (head.version == SOUP_HTTP_1_0 ? " HTTP/1.0" : " HTTP/1.1") + "\r\n";
  if (soup_message_headers_get_one(head.headers, "Host") == nullptr) {
    forwarded += "Host: " + authority(request.host, port, 80) + "\r\n";
  }
  // The client's Connection header has to go before the copy below, or it would stand beside the
  // "Connection: close" added at the end.
  for (const char* name : kHopHeaders) soup_message_headers_remove(head.headers, name);
  soup_message_headers_foreach(
      head.headers,
      [](const char* name, const char* value, gpointer text) {
        *static_cast<std::string*>(text) += std::string(name) + ": " + value + "\r\n";
      },
      &forwarded);
  forwarded += "Connection: close\r\n\r\n";
  request.forwardedHead = std::move(forwarded);
  return request;
}

}  // namespace

std::optional<HttpProxyRequest> parseHttpProxyRequest(std::string_view data) {
  const std::size_t end = data.find(kEndOfHead);
  if (end == std::string_view::npos) {
    // Checked only while the blank line is missing: 65536 bytes still wait for more, 65537 are
    // refused.
    if (data.size() > kMaxHeadLength) throw HttpProxyRefusal(431, "request head too large");
    return std::nullopt;
  }
  const std::size_t headLength = end + kEndOfHead.size();
  ParsedHead head;
  parseHead(data.substr(0, headLength), head);
  HttpProxyRequest request =
      head.method == "CONNECT" ? tunnelRequest(head) : forwardedRequest(head);
  request.headLength = headLength;
  return request;
}

std::string httpProxyAnswer(unsigned status) {
  // No Content-Length here: the bytes after the blank line already belong to the tunnel.
  if (status == 200) return "HTTP/1.1 200 Connection established\r\n\r\n";
  return "HTTP/1.1 " + std::to_string(status) + " " + soup_status_get_phrase(status) +
         "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
}

}  // namespace standin_core
