#include "tests/support/loopback_server.h"

#include <glib.h>

#include <stdexcept>

namespace testing_support {

// One reply still outstanding. Timers and the "disconnected" handler carry its raw address, so it
// is heap-allocated and must not be destroyed while either can still run.
struct LoopbackServer::Held {
  LoopbackServer* server = nullptr;
  SoupServerMessage* msg = nullptr;
  ServedReply reply;
  std::size_t nextPiece = 0;
  guint timer = 0;
  gulong disconnected = 0;
  bool clientGone = false;
};

std::string ServedRequest::header(const std::string& lowerCaseName) const {
  const auto it = headers.find(lowerCaseName);
  return it == headers.end() ? "" : it->second;
}

ServedReply jsonReply(const std::string& json, unsigned status) {
  return ServedReply{.status = status, .contentType = "application/json", .body = json};
}

LoopbackServer::LoopbackServer(GTlsCertificate* certificate) : https_(certificate != nullptr) {
  server_ = certificate ? soup_server_new("tls-certificate", certificate, nullptr)
                        : soup_server_new(nullptr, nullptr);
  // A null path registers the handler for all paths; choosing by path is left to serve.
  soup_server_add_handler(server_, nullptr, &LoopbackServer::onRequest, this, nullptr);
  GError* error = nullptr;
  const auto options = static_cast<SoupServerListenOptions>(
      SOUP_SERVER_LISTEN_IPV4_ONLY | (https_ ? SOUP_SERVER_LISTEN_HTTPS : 0));
  // Port 0 lets the system choose a free port, which is read back from the server's URIs below.
  if (!soup_server_listen_local(server_, 0, options, &error)) {
    const std::string message = error->message;
    g_error_free(error);
    // The destructor does not run when a constructor throws, so the server is released here.
    g_object_unref(server_);
    throw std::runtime_error("loopback server cannot listen: " + message);
  }
  GSList* uris = soup_server_get_uris(server_);
  port_ = uris ? g_uri_get_port(static_cast<GUri*>(uris->data)) : 0;
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

LoopbackServer::~LoopbackServer() {
  // Timers and signal handlers go first because both point into the records. Disconnecting the
  // server could otherwise call back into them, and the messages are released only after that.
  for (const auto& held : held_) {
    if (held->timer) g_source_remove(held->timer);
    g_signal_handler_disconnect(held->msg, held->disconnected);
  }
  soup_server_disconnect(server_);
  g_object_unref(server_);
  for (const auto& held : held_) g_object_unref(held->msg);
}

void LoopbackServer::route(const std::string& path, ServedReply reply) {
  // The reply is captured by value and copied for each request, so one route can answer many
  // times.
  routes_[path] = [reply](const ServedRequest&) { return reply; };
}

void LoopbackServer::route(const std::string& path, Handler handler) {
  routes_[path] = std::move(handler);
}

void LoopbackServer::fallback(Handler handler) {
  fallback_ = std::move(handler);
}

std::string LoopbackServer::url(std::string_view path) const {
  return std::string(https_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) +
         std::string(path);
}

std::vector<std::string> LoopbackServer::receivedPaths() const {
  std::vector<std::string> paths;
  for (const ServedRequest& request : received_) paths.push_back(request.path);
  return paths;
}

void LoopbackServer::onRequest(SoupServer*, SoupServerMessage* msg, const char* path,
                               GHashTable* query, gpointer self) {
  ServedRequest request;
  request.method = soup_server_message_get_method(msg);
  request.path = path;
  if (query) {
    GHashTableIter iter;
    gpointer key = nullptr;
    gpointer value = nullptr;
    g_hash_table_iter_init(&iter, query);
    while (g_hash_table_iter_next(&iter, &key, &value)) {
      request.query[static_cast<const char*>(key)] = value ? static_cast<const char*>(value) : "";
    }
  }
  soup_message_headers_foreach(
      soup_server_message_get_request_headers(msg),
      [](const char* name, const char* value, gpointer headers) {
        gchar* lower = g_ascii_strdown(name, -1);
        (*static_cast<std::map<std::string, std::string>*>(headers))[lower] = value;
        g_free(lower);
      },
      &request.headers);
  GBytes* body = soup_message_body_flatten(soup_server_message_get_request_body(msg));
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(body, &size));
  request.body.assign(data ? data : "", size);
  g_bytes_unref(body);
  GUri* uri = soup_server_message_get_uri(msg);
  request.authority = std::string(g_uri_get_host(uri) ? g_uri_get_host(uri) : "") + ":" +
                      std::to_string(g_uri_get_port(uri));
  if (auto* peer = G_INET_SOCKET_ADDRESS(soup_server_message_get_remote_address(msg))) {
    request.remotePort = g_inet_socket_address_get_port(peer);
  }

  auto* server = static_cast<LoopbackServer*>(self);
  server->received_.push_back(request);
  server->serve(msg, request);
}

void LoopbackServer::serve(SoupServerMessage* msg, const ServedRequest& request) {
  const auto route = routes_.find(request.path);
  const Handler* handler = route != routes_.end() ? &route->second
                           : fallback_            ? &fallback_
                                                  : nullptr;
  if (handler == nullptr) {
    soup_server_message_set_status(msg, 404, nullptr);
    return;
  }
  ServedReply reply = (*handler)(request);
  for (const auto& [name, value] : reply.headers) {
    soup_message_headers_replace(soup_server_message_get_response_headers(msg), name.c_str(),
                                 value.c_str());
  }
  if (reply.neverAnswers || reply.delay.count() > 0 || !reply.pieces.empty()) {
    hold(msg, std::move(reply));
    return;
  }
  soup_server_message_set_status(msg, reply.status, nullptr);
  soup_server_message_set_response(msg, reply.contentType.c_str(), SOUP_MEMORY_COPY,
                                   reply.body.data(), reply.body.size());
}

void LoopbackServer::hold(SoupServerMessage* msg, ServedReply reply) {
  auto held = std::make_unique<Held>();
  held->server = this;
  // This reference keeps the message usable after the client disconnects. forget or the destructor
  // gives it back.
  held->msg = SOUP_SERVER_MESSAGE(g_object_ref(msg));
  held->reply = std::move(reply);
  // The handler only sets a flag; the next timer callback sees it and drops the record. An
  // unanswered request has no timer, so its record stays until the destructor.
  held->disconnected =
      g_signal_connect(msg, "disconnected", G_CALLBACK(+[](SoupServerMessage*, gpointer data) {
                         static_cast<Held*>(data)->clientGone = true;
                       }),
                       held.get());
  // Moving the unique_ptr into the list does not move the record, so this reference stays valid.
  Held& h = *held;
  held_.push_back(std::move(held));

  // Pieces take precedence: `delay` and `neverAnswers` have no effect on a reply that has them.
  if (!h.reply.pieces.empty()) {
    // Headers and `body` go now; the pieces follow one by one.
    soup_server_message_set_status(msg, h.reply.status, nullptr);
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(msg);
    // Chunked encoding lets the headers go out before the total length is known.
    soup_message_headers_set_encoding(headers, SOUP_ENCODING_CHUNKED);
    soup_message_headers_set_content_type(headers, h.reply.contentType.c_str(), nullptr);
    SoupMessageBody* body = soup_server_message_get_response_body(msg);
    if (!h.reply.body.empty()) {
      soup_message_body_append(body, SOUP_MEMORY_COPY, h.reply.body.data(), h.reply.body.size());
    }
    h.timer = g_timeout_add(
        static_cast<guint>(h.reply.pieceGap.count()),
        [](gpointer data) -> gboolean {
          auto* held = static_cast<Held*>(data);
          // This call may destroy the record, so nothing may touch it afterwards.
          held->server->sendNextPiece(*held);
          return G_SOURCE_REMOVE;
        },
        &h);
    return;
  }
  // Without the pause libsoup would send a response as soon as the request callback returns.
  soup_server_message_pause(msg);
  if (h.reply.neverAnswers) return;
  h.timer = g_timeout_add(
      static_cast<guint>(h.reply.delay.count()),
      [](gpointer data) -> gboolean {
        auto* held = static_cast<Held*>(data);
        held->timer = 0;
        if (!held->clientGone) {
          soup_server_message_set_status(held->msg, held->reply.status, nullptr);
          soup_server_message_set_response(held->msg, held->reply.contentType.c_str(),
                                           SOUP_MEMORY_COPY, held->reply.body.data(),
                                           held->reply.body.size());
          soup_server_message_unpause(held->msg);
        }
        held->server->forget(held);
        return G_SOURCE_REMOVE;
      },
      &h);
}

// Sends one piece per call. With three pieces and a gap of 50 ms, calls come at about 50, 100 and
// 150 ms; the third makes nextPiece equal to 3, completes the body and starts no further timer.
void LoopbackServer::sendNextPiece(Held& held) {
  held.timer = 0;
  if (held.clientGone) return forget(&held);
  SoupMessageBody* body = soup_server_message_get_response_body(held.msg);
  const std::string& piece = held.reply.pieces[held.nextPiece++];
  soup_message_body_append(body, SOUP_MEMORY_COPY, piece.data(), piece.size());
  if (held.nextPiece == held.reply.pieces.size()) {
    soup_message_body_complete(body);
    // libsoup stops writing when it runs out of chunks, so each append needs an unpause to get it
    // going again.
    soup_server_message_unpause(held.msg);
    return forget(&held);
  }
  soup_server_message_unpause(held.msg);
  held.timer = g_timeout_add(
      static_cast<guint>(held.reply.pieceGap.count()),
      [](gpointer data) -> gboolean {
        auto* h = static_cast<Held*>(data);
        h->server->sendNextPiece(*h);
        return G_SOURCE_REMOVE;
      },
      &held);
}

void LoopbackServer::forget(Held* held) {
  // The message can outlive the record, so the handler that points to the record must go before it
  // is freed.
  g_signal_handler_disconnect(held->msg, held->disconnected);
  g_object_unref(held->msg);
  // This frees `held`, so it has to come last.
  held_.remove_if([held](const auto& h) { return h.get() == held; });
}

}  // namespace testing_support
