#pragma once
// A panel server on the loopback interface for the demo and for tests: it
// answers every endpoint the client uses from seeded, mutable data, serves
// the subscription text under "/sub?token=…" and a payment page under
// "/pay/<trade_no>". Runs on the thread's default GLib main context.
#include <libsoup/soup.h>

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/demo_panel/panel_options.h"
#include "tools/demo_panel/panel_routes.h"
#include "tools/demo_panel/panel_state.h"

namespace demo_panel {

// One request as it reached the panel, before decryption.
struct ReceivedRequest {
  std::string method;
  std::string path;  // the fault key: below the API prefix, "sub", "pay" or the full path
  std::map<std::string, std::string> query;
  std::string contentType;
  std::string authorization;
  std::string userAgent;
  std::string cookie;  // the "Cookie" header, as sent
  std::string body;
};

class DemoPanel {
 public:
  explicit DemoPanel(DemoPanelOptions options = {});
  ~DemoPanel();
  DemoPanel(const DemoPanel&) = delete;
  DemoPanel& operator=(const DemoPanel&) = delete;

  // Listens on 127.0.0.1 at the options' port (0: a free one). Throws
  // std::runtime_error when the port cannot be bound.
  void start();

  int port() const { return port_; }
  std::string siteAddress() const;  // "http://127.0.0.1:PORT", no trailing "/"
  std::string apiBase() const;      // siteAddress() + "/" + the normalised prefix

  // Both may be changed between requests.
  DemoPanelOptions& options() { return options_; }
  PanelState& state() { return state_; }
  Account& demoAccount();

  const std::vector<ReceivedRequest>& received() const { return received_; }
  void clearReceived() { received_.clear(); }

  // What the payment gateway does once the user has paid: the order is
  // completed and applied. Throws PanelError when it is not pending.
  void completePayment(const std::string& tradeNo);
  // Support staff answer a ticket of the account.
  void staffReply(int accountId, int ticketId, const std::string& text);

 private:
  struct Incoming;
  struct HeldMessage;
  struct Answer;

  static void onRequest(SoupServer* server, SoupServerMessage* msg, const char* path,
                        GHashTable* query, gpointer self);
  void receive(SoupServerMessage* msg, const char* path, GHashTable* query);
  void hold(SoupServerMessage* msg, Incoming incoming, const Fault& fault);
  void release(HeldMessage* held);
  void respond(SoupServerMessage* msg, const Incoming& incoming);

  Answer answer(const Incoming& incoming);
  Answer apiAnswer(const Incoming& incoming);
  Answer subscriptionAnswer(const Incoming& incoming);
  Answer paymentPage(const Incoming& incoming);
  Answer chatPage(const Incoming& incoming) const;
  Answer jsonAnswer(int status, const nlohmann::json& body) const;
  const Fault* faultFor(const std::string& key) const;
  Account* sessionAccount(const std::string& authorization);
  void scheduleStaffReply(int accountId, int ticketId);

  DemoPanelOptions options_;
  PanelState state_;
  RouteTable routes_;
  SoupServer* server_ = nullptr;
  int port_ = 0;
  std::vector<ReceivedRequest> received_;
  std::list<std::unique_ptr<HeldMessage>> held_;
  std::list<guint> staffReplyTimers_;
};

}  // namespace demo_panel
