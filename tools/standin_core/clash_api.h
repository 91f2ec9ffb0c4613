#pragma once
// The Clash API subset the client uses, over plain HTTP at the document's
// external_controller:
//
//   GET/PATCH /configs               proxy mode ("rule", "global")
//   GET/PUT   /proxies/{tag}         an outbound, its delay history; switch a selector
//   GET       /proxies/{tag}/delay   a latency test (?timeout=ms&url=…)
//   GET       /group/{tag}           a group's current member and members
//   WebSocket /traffic               {"up": n, "down": n} once a second
//
// Tags in paths arrive URI-component encoded (libsoup decodes them). When the document sets a
// secret, every request must carry "Authorization: Bearer <secret>" (the
// WebSocket may give "?token=<secret>" instead), else 401.
#include <libsoup/soup.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/runtime/lifetime.h"
#include "app/runtime/task.h"
#include "app/runtime/timer.h"
#include "tools/standin_core/groups_state.h"
#include "tools/standin_core/listen_socket.h"
#include "tools/standin_core/traffic_counter.h"

namespace standin_core {

struct ClashApiSettings {
  std::string secret;  // "" when requests need no authorization
  int mixedPort = 0;
  bool allowLan = false;
};

class ClashApi {
 public:
  // Answers on `socket` once `startDelay` has passed; until then requests wait.
  ClashApi(SocketPtr socket, GroupsState& groups, std::shared_ptr<TrafficCounter> traffic,
           ClashApiSettings settings, std::chrono::milliseconds startDelay);
  ~ClashApi();
  ClashApi(const ClashApi&) = delete;
  ClashApi& operator=(const ClashApi&) = delete;

  // After a reload: the new secret and inbound, same address.
  void update(ClashApiSettings settings) { settings_ = std::move(settings); }

 private:
  struct TrafficClient {
    SoupWebsocketConnection* connection = nullptr;
    TrafficTotals lastSent;
  };

  static void onRequest(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable* query,
                        gpointer self);
  static void onTrafficHandshake(SoupServer*, SoupServerMessage* msg, const char* path,
                                 GHashTable* query, gpointer self);
  static void onTrafficSocket(SoupServer*, SoupServerMessage*, const char* path,
                              SoupWebsocketConnection* connection, gpointer self);
  static void onTrafficClosed(SoupWebsocketConnection* connection, gpointer self);

  void startListening(SocketPtr socket);
  bool authorized(SoupServerMessage* msg, bool tokenInQuery) const;
  void route(SoupServerMessage* msg, std::string_view path, GHashTable* query);
  void answerConfigs(SoupServerMessage* msg) const;
  void changeConfigs(SoupServerMessage* msg);
  void answerOutbound(SoupServerMessage* msg, const std::string& tag, bool groupsOnly) const;
  void selectMember(SoupServerMessage* msg, const std::string& group);
  void startDelayTest(SoupServerMessage* msg, const std::string& tag, GHashTable* query);
  app::Task<void> runDelayTest(SoupServerMessage* msg, std::string tag, std::string url,
                               std::chrono::milliseconds timeout);
  void sendTrafficSamples();

  SoupServer* server_;
  GroupsState& groups_;
  std::shared_ptr<TrafficCounter> traffic_;
  ClashApiSettings settings_;
  app::Timer startTimer_;
  SocketPtr waitingSocket_;
  std::vector<TrafficClient> trafficClients_;
  app::Timer trafficTimer_;
  GCancellable* delayTests_ = g_cancellable_new();
  app::Lifetime lifetime_;
};

}  // namespace standin_core
