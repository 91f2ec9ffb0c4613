#pragma once
// A small HTTP(S) server on 127.0.0.1 for tests: fixed or computed replies by
// path, replies that come late, trickle in or never come, and a record of
// every request. It also serves as an HTTP proxy stand-in: a request sent
// through it arrives with the target's address, recorded as `authority`.
#include <gio/gio.h>
#include <libsoup/soup.h>

#include <chrono>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testing_support {

struct ServedReply {
  unsigned status = 200;
  std::string contentType = "application/json";
  std::string body;
  // Sent besides the content type (a redirect's Location, for example).
  std::vector<std::pair<std::string, std::string>> headers;
  // The reply waits this long before it is sent.
  std::chrono::milliseconds delay{0};
  // The request is held open and never answered.
  bool neverAnswers = false;
  // Sent after the headers, one piece every `pieceGap` (chunked encoding),
  // after `body`.
  std::vector<std::string> pieces;
  std::chrono::milliseconds pieceGap{0};
};

struct ServedRequest {
  std::string method;
  std::string path;  // decoded path of the request URI
  std::map<std::string, std::string> query;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::string authority;  // host:port of the request URI
  // The client's port: requests on one kept-alive connection share it.
  int remotePort = 0;

  std::string header(const std::string& lowerCaseName) const;
};

class LoopbackServer {
 public:
  using Handler = std::function<ServedReply(const ServedRequest&)>;

  // Listens on a free port; HTTPS when a certificate is given. Throws
  // std::runtime_error when it cannot listen.
  explicit LoopbackServer(GTlsCertificate* certificate = nullptr);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // An exact path; unknown paths get 404. Later routes replace earlier ones.
  void route(const std::string& path, ServedReply reply);
  void route(const std::string& path, Handler handler);
  // For every path without a route of its own.
  void fallback(Handler handler);

  int port() const { return port_; }
  // "http://127.0.0.1:PORT" (or https) followed by `path`.
  std::string url(std::string_view path = "") const;

  const std::vector<ServedRequest>& received() const { return received_; }
  std::vector<std::string> receivedPaths() const;

 private:
  struct Held;
  static void onRequest(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable* query,
                        gpointer self);
  void serve(SoupServerMessage* msg, const ServedRequest& request);
  void hold(SoupServerMessage* msg, ServedReply reply);
  void sendNextPiece(Held& held);
  void forget(Held* held);

  SoupServer* server_ = nullptr;
  bool https_ = false;
  int port_ = 0;
  std::map<std::string, Handler> routes_;
  Handler fallback_;
  std::vector<ServedRequest> received_;
  std::list<std::unique_ptr<Held>> held_;
};

// A JSON body.
ServedReply jsonReply(const std::string& json, unsigned status = 200);

}  // namespace testing_support
