#pragma once
// The panel's endpoints: each route turns one request into the whole JSON
// answer (the envelope with `data`), or throws PanelError for a failure the
// panel answers with {"message": ...}.
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/demo_panel/panel_options.h"
#include "tools/demo_panel/panel_state.h"

namespace demo_panel {

class PanelError : public std::runtime_error {
 public:
  PanelError(int status, const std::string& message)
      : std::runtime_error(message), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

struct PanelRequest {
  std::string method;
  std::string path;  // below the API prefix, e.g. "user/info"
  std::map<std::string, std::string> query;
  nlohmann::json body = nlohmann::json::object();  // decrypted and decoded
  std::string authorization;
};

struct RouteCall {
  PanelState& state;
  const DemoPanelOptions& options;
  const PanelRequest& request;
  Account* account;  // the signed-in account on routes that need one
  Seconds now;
  std::string siteAddress;  // "http://127.0.0.1:PORT"
  // Called when the user wrote to a ticket, so staff can answer later.
  std::function<void(int accountId, int ticketId)> userWroteTicket;

  Account& user() const { return *account; }
};

using RouteHandler = std::function<nlohmann::json(RouteCall&)>;

struct Route {
  std::string method;
  bool signedIn = true;
  std::vector<PanelKind> kinds;  // empty: every kind serves it
  RouteHandler handler;
};

using RouteTable = std::map<std::string, Route>;

void addPassportRoutes(RouteTable& table);
void addAccountRoutes(RouteTable& table);
void addOrderRoutes(RouteTable& table);
void addRewardRoutes(RouteTable& table);
void addTicketRoutes(RouteTable& table);

// The success envelope.
nlohmann::json ok(nlohmann::json data);

// Body and query readers. The required forms fail like the panel's
// validation: status 422 with a message naming the field.
std::string textField(const RouteCall& call, const std::string& key);
std::string requireText(const RouteCall& call, const std::string& key);
// Integers may arrive as numbers or as decimal texts.
std::optional<std::int64_t> intField(const RouteCall& call, const std::string& key);
std::int64_t requireInt(const RouteCall& call, const std::string& key);

// Hexadecimal text of `bytes` random bytes from OpenSSL's generator.
std::string randomHex(std::size_t bytes);

}  // namespace demo_panel
