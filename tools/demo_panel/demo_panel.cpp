#include "tools/demo_panel/demo_panel.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "app/services/crypto_helper.h"
#include "tools/demo_panel/account_views.h"
#include "tools/demo_panel/order_book.h"
#include "tools/demo_panel/panel_routes.h"
#include "tools/demo_panel/seed_data.h"

namespace demo_panel {
namespace {

using nlohmann::json;

constexpr char kStaffAnswer[] = "您好，我们已收到您的反馈，技术人员正在处理，请稍候。";

Seconds now() {
  return g_get_real_time() / G_USEC_PER_SEC;
}

// A missing header and an empty one look the same to callers.
std::string header(SoupMessageHeaders* headers, const char* name) {
  const char* value = soup_message_headers_get_one(headers, name);
  return value ? value : "";
}

std::string escapeHtml(const std::string& text) {
  gchar* escaped = g_markup_escape_text(text.c_str(), -1);
  std::string result = escaped;
  g_free(escaped);
  return result;
}

// Zero-pads the fen, so 1205 gives ¥12.05. Both halves would carry a sign, so it suits amounts of
// zero or more.
std::string yuanText(Fen fen) {
  char text[32];
  std::snprintf(text, sizeof text, "¥%lld.%02lld", static_cast<long long>(fen / 100),
                static_cast<long long>(fen % 100));
  return text;
}

// A fixed exit in Tokyo, in the primary geolocation service's form: the
// address is from a documentation range, the place names in Simplified
// Chinese as the client asks for them.
std::string geolocationDocument() {
  const json location = {{"query", "203.0.113.7"},
                         {"lat", 35.68},
                         {"lon", 139.69},
                         {"country", "日本"},
                         {"city", "东京"}};
  return location.dump();
}

}  // namespace

struct DemoPanel::Incoming {
  // Connectivity: the "/generate_204" check that delay tests fetch.
  // Geolocation: the exit-IP lookup ("/json/"), so the world map has a place.
  enum class Target { Api, Subscription, Payment, Connectivity, Geolocation, Chat, Unknown };
  Target target = Target::Unknown;
  std::string tradeNo;  // of the payment page
  ReceivedRequest request;
};

// What respond() writes to the message. The answers are built as braced lists, so the order of
// these fields matters.
struct DemoPanel::Answer {
  int status = 200;
  std::string contentType;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// A message whose answer waits: for a delay, or for ever.
struct DemoPanel::HeldMessage {
  DemoPanel* panel = nullptr;
  SoupServerMessage* msg = nullptr;
  Incoming incoming;
  // Zero when no timer is pending, which the destructor checks before removing it.
  guint timer = 0;
  gulong disconnectHandler = 0;
  bool clientGone = false;
};

DemoPanel::DemoPanel(DemoPanelOptions options)
    : options_(std::move(options)), state_(seedPanelState(now())) {
  addPassportRoutes(routes_);
  addAccountRoutes(routes_);
  addOrderRoutes(routes_);
  addRewardRoutes(routes_);
  addTicketRoutes(routes_);
}

DemoPanel::~DemoPanel() {
  // The pending callbacks point at this panel, so they have to go before it does. Removing a
  // source also frees its Pending through the destroy notify.
  for (guint timer : staffReplyTimers_) g_source_remove(timer);
  for (const auto& held : held_) {
    if (held->timer) g_source_remove(held->timer);
    // Done before the server closes its connections, so that "disconnected" no longer reaches the
    // held entries.
    g_signal_handler_disconnect(held->msg, held->disconnectHandler);
  }
  if (server_) {
    soup_server_disconnect(server_);
    g_object_unref(server_);
  }
  // The references are dropped last, which keeps the held messages valid while the server shuts
  // down.
  for (const auto& held : held_) g_object_unref(held->msg);
}

void DemoPanel::start() {
  // A second call is a no-op, so the port stays the same.
  if (server_) return;
  // The trailing space makes libsoup append its own name and version.
  server_ = soup_server_new("server-header", "OrvaneDemoPanel ", nullptr);
  // A null path registers the handler for all paths; receive() does the routing.
  soup_server_add_handler(server_, nullptr, &DemoPanel::onRequest, this, nullptr);
  GError* error = nullptr;
  // On failure server_ goes back to null, so start() can be tried again and the destructor has
  // nothing to close. The message is copied before the error is freed.
  if (!soup_server_listen_local(server_, options_.port, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
    const std::string message = error->message;
    g_error_free(error);
    g_object_unref(server_);
    server_ = nullptr;
    throw std::runtime_error("demo panel cannot listen on port " + std::to_string(options_.port) +
                             ": " + message);
  }
  // Reads the port back from the server, because with port 0 in the options the system picks a
  // free one. The list and its URIs belong to the caller.
  GSList* uris = soup_server_get_uris(server_);
  port_ = uris ? g_uri_get_port(static_cast<GUri*>(uris->data)) : 0;
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

std::string DemoPanel::siteAddress() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

std::string DemoPanel::apiBase() const {
  return siteAddress() + "/" + normalizePrefix(options_.apiPrefix);
}

Account& DemoPanel::demoAccount() {
  Account* account = state_.findAccount(kDemoAccountId);
  if (!account) throw std::logic_error("the demo account was removed");
  return *account;
}

// Searches all accounts, since a trade number comes without its owner. The order goes to
// fulfilOrder() whatever its status, while paymentPage() checks that first.
void DemoPanel::completePayment(const std::string& tradeNo) {
  for (Account& account : state_.accounts) {
    for (Order& order : account.orders) {
      if (order.tradeNo == tradeNo) return fulfilOrder(state_, account, order, now());
    }
  }
  throw PanelError(404, "订单不存在");
}

// Runs some time after it was scheduled, so the account may be gone or the ticket closed by then;
// both are passed over silently.
void DemoPanel::staffReply(int accountId, int ticketId, const std::string& text) {
  Account* account = state_.findAccount(accountId);
  if (!account) return;
  for (Ticket& ticket : account->tickets) {
    if (ticket.id != ticketId || ticket.closed) continue;
    ticket.messages.push_back({state_.nextId++, false, text, now()});
    ticket.awaitingStaff = false;
    ticket.updatedAt = now();
  }
}

void DemoPanel::scheduleStaffReply(int accountId, int ticketId) {
  // A delay of zero or less turns automatic replies off.
  if (options_.staffReplyAfter.count() <= 0) return;
  // Carries its own timer id so the callback can take itself off staffReplyTimers_. The id is
  // filled in after the source is created, which is early enough because the callback runs from
  // the main loop.
  struct Pending {
    DemoPanel* panel;
    int accountId;
    int ticketId;
    guint timer = 0;
  };
  auto* pending = new Pending{this, accountId, ticketId};
  pending->timer = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(options_.staffReplyAfter.count()),
      [](gpointer data) -> gboolean {
        auto* p = static_cast<Pending*>(data);
        // The source ends with this call, and an id left in the list would be removed a second
        // time by the destructor. The destroy notify frees the Pending both after firing and on
        // early removal.
        p->panel->staffReplyTimers_.remove(p->timer);
        p->panel->staffReply(p->accountId, p->ticketId, kStaffAnswer);
        return G_SOURCE_REMOVE;
      },
      pending, [](gpointer data) { delete static_cast<Pending*>(data); });
  staffReplyTimers_.push_back(pending->timer);
}

void DemoPanel::onRequest(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable* query,
                          gpointer self) {
  static_cast<DemoPanel*>(self)->receive(msg, path, query);
}

void DemoPanel::receive(SoupServerMessage* msg, const char* path, GHashTable* query) {
  Incoming incoming;
  ReceivedRequest& request = incoming.request;
  request.method = soup_server_message_get_method(msg);
  if (query) {
    GHashTableIter iter;
    gpointer key, value;
    g_hash_table_iter_init(&iter, query);
    while (g_hash_table_iter_next(&iter, &key, &value)) {
      request.query[static_cast<const char*>(key)] = value ? static_cast<const char*>(value) : "";
    }
  }
  SoupMessageHeaders* headers = soup_server_message_get_request_headers(msg);
  const char* contentType = soup_message_headers_get_content_type(headers, nullptr);
  request.contentType = contentType ? contentType : "";
  request.authorization = header(headers, "Authorization");
  request.userAgent = header(headers, "User-Agent");
  request.cookie = header(headers, "Cookie");
  GBytes* body = soup_message_body_flatten(soup_server_message_get_request_body(msg));
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(body, &size));
  request.body.assign(data ? data : "", size);
  g_bytes_unref(body);

  const std::string fullPath = path;
  const std::string apiRoot = "/" + normalizePrefix(options_.apiPrefix);
  if (fullPath == "/sub") {
    incoming.target = Incoming::Target::Subscription;
    request.path = "sub";
  } else if (fullPath == "/generate_204") {
    incoming.target = Incoming::Target::Connectivity;
    request.path = "generate_204";
  } else if (fullPath == "/json/") {
    incoming.target = Incoming::Target::Geolocation;
    request.path = "json";
  } else if (fullPath == "/chat/embed/") {
    incoming.target = Incoming::Target::Chat;
    request.path = "chat";
  } else if (fullPath.starts_with("/pay/")) {
    incoming.target = Incoming::Target::Payment;
    incoming.tradeNo = fullPath.substr(5);
    request.path = "pay";
  } else if (fullPath.starts_with(apiRoot) && fullPath.size() > apiRoot.size()) {
    incoming.target = Incoming::Target::Api;
    request.path = fullPath.substr(apiRoot.size());
  } else {
    request.path = fullPath;
  }
  received_.push_back(request);

  const Fault* fault = faultFor(request.path);
  if (fault && (fault->neverAnswers || fault->delay.count() > 0)) {
    hold(msg, std::move(incoming), *fault);
    return;
  }
  respond(msg, incoming);
}

void DemoPanel::hold(SoupServerMessage* msg, Incoming incoming, const Fault& fault) {
  // Without the pause libsoup would send the response as soon as the handler returns.
  soup_server_message_pause(msg);
  auto held = std::make_unique<HeldMessage>();
  held->panel = this;
  // An own reference keeps the message alive even if the client hangs up while it waits.
  held->msg = SOUP_SERVER_MESSAGE(g_object_ref(msg));
  held->incoming = std::move(incoming);
  // The handler just sets a flag; clean-up is left to release() or the destructor.
  held->disconnectHandler =
      g_signal_connect(msg, "disconnected", G_CALLBACK(+[](SoupServerMessage*, gpointer data) {
                         static_cast<HeldMessage*>(data)->clientGone = true;
                       }),
                       held.get());
  // A fault that never answers gets no timer, even if it also names a delay; its message stays
  // held until the panel is destroyed.
  if (!fault.neverAnswers) {
    held->timer = g_timeout_add(
        static_cast<guint>(fault.delay.count()),
        [](gpointer data) -> gboolean {
          auto* h = static_cast<HeldMessage*>(data);
          // The return value below ends this source, so its id must not remain for the destructor
          // to remove.
          h->timer = 0;
          h->panel->release(h);
          return G_SOURCE_REMOVE;
        },
        held.get());
  }
  // Moves the pointer, not the object, so the address given to the signal and the timer stays
  // valid.
  held_.push_back(std::move(held));
}

// The delay is over: answer now, unless the client has hung up meanwhile.
void DemoPanel::release(HeldMessage* held) {
  if (!held->clientGone) {
    respond(held->msg, held->incoming);
    soup_server_message_unpause(held->msg);
  }
  // The handler's data is this entry, so it is disconnected before the entry is freed.
  g_signal_handler_disconnect(held->msg, held->disconnectHandler);
  g_object_unref(held->msg);
  // Destroys the entry, so it must stay the last step; nothing may use held afterwards.
  held_.remove_if([&](const auto& h) { return h.get() == held; });
}

void DemoPanel::respond(SoupServerMessage* msg, const Incoming& incoming) {
  const Answer reply = answer(incoming);
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(msg);
  for (const auto& [name, value] : reply.headers) {
    soup_message_headers_replace(headers, name.c_str(), value.c_str());
  }
  soup_server_message_set_status(msg, static_cast<guint>(reply.status), nullptr);
  // Has libsoup copy the body, because the reply is a local that ends with this function.
  soup_server_message_set_response(msg, reply.contentType.c_str(), SOUP_MEMORY_COPY,
                                   reply.body.data(), reply.body.size());
}

// An entry for the exact path wins over the "*" entry, which covers the rest. The pointer refers
// into options_.
const Fault* DemoPanel::faultFor(const std::string& key) const {
  auto fault = options_.faults.find(key);
  if (fault == options_.faults.end()) fault = options_.faults.find("*");
  return fault == options_.faults.end() ? nullptr : &fault->second;
}

DemoPanel::Answer DemoPanel::answer(const Incoming& incoming) {
  if (const Fault* fault = faultFor(incoming.request.path)) {
    if (fault->status != 0) return jsonAnswer(fault->status, {{"message", fault->message}});
    if (fault->malformed) {
      // What a proxy in front of a broken panel sends.
      return {200, "text/html",
              "<html><head><title>502 Bad Gateway</title></head>"
              "<body><center><h1>502 Bad Gateway</h1></center></body></html>"};
    }
  }
  switch (incoming.target) {
    case Incoming::Target::Api:
      return apiAnswer(incoming);
    case Incoming::Target::Subscription:
      return subscriptionAnswer(incoming);
    case Incoming::Target::Payment:
      return paymentPage(incoming);
    case Incoming::Target::Chat:
      return chatPage(incoming);
    case Incoming::Target::Connectivity:
      return {204, "text/plain", ""};
    case Incoming::Target::Geolocation:
      return {200, "application/json", geolocationDocument()};
    case Incoming::Target::Unknown:
      break;
  }
  return jsonAnswer(404, {{"message", "接口不存在"}});
}

DemoPanel::Answer DemoPanel::jsonAnswer(int status, const json& body) const {
  // Text a client sent in the query need not be UTF-8; never fail on it.
  const std::string text = body.dump(-1, ' ', false, json::error_handler_t::replace);
  // Without a passphrase the JSON goes out as it is. With one, error answers are encrypted as
  // well, since they also pass through here.
  if (options_.passphrase.empty()) return {status, "application/json", text};
  return {status, "text/plain; charset=utf-8",
          app::CryptoHelper::encrypt(text, options_.passphrase)};
}

// The whole Authorization value is the session key. A session whose account has been removed gives
// null, just like an unknown one.
Account* DemoPanel::sessionAccount(const std::string& authorization) {
  const auto session = state_.sessions.find(authorization);
  return session == state_.sessions.end() ? nullptr : state_.findAccount(session->second);
}

// The checks run in a fixed order: route and kind, method, body, session, canned answer, handler.
// A bad body is therefore reported even to a client that is not signed in.
DemoPanel::Answer DemoPanel::apiAnswer(const Incoming& incoming) {
  const ReceivedRequest& received = incoming.request;
  const auto route = routes_.find(received.path);
  // An empty kinds list admits every panel kind. A route the current kind lacks answers 404
  // exactly like an unknown path.
  if (route == routes_.end() || (!route->second.kinds.empty() &&
                                 std::find(route->second.kinds.begin(), route->second.kinds.end(),
                                           options_.kind) == route->second.kinds.end())) {
    return jsonAnswer(404, {{"message", "接口不存在"}});
  }
  if (route->second.method != received.method) {
    return jsonAnswer(405, {{"message", "请求方法不被允许"}});
  }

  // The body starts as an empty object, so handlers can look up fields even when the request had
  // none.
  PanelRequest request{received.method, received.path, received.query, json::object(),
                       received.authorization};
  if (!received.body.empty()) {
    std::string text = received.body;
    if (!options_.passphrase.empty()) {
      // An encrypting panel takes only the encrypted text form.
      try {
        // Thrown and caught right here so that a wrong content type and a failed decryption give
        // the same 400.
        if (received.contentType != "text/plain") throw app::FormatError("not text/plain");
        text = app::CryptoHelper::decrypt(received.body, options_.passphrase);
      } catch (const app::FormatError&) {
        return jsonAnswer(400, {{"message", "请求体解密失败"}});
      }
    }
    // Parses without exceptions: invalid text gives a discarded value, which fails the object test
    // below, as does valid JSON such as [1].
    request.body = json::parse(text, nullptr, false);
    if (!request.body.is_object()) return jsonAnswer(400, {{"message", "请求体不是有效的 JSON"}});
  }

  Account* account = nullptr;
  if (route->second.signedIn) {
    account = sessionAccount(received.authorization);
    if (!account) return jsonAnswer(403, {{"message", "未登录或登陆已过期"}});
  }
  // Checked after the session, so a canned route still demands a sign-in where the table says so.
  // The handler is skipped, and the state stays unchanged.
  if (const auto canned = options_.cannedAnswers.find(received.path);
      canned != options_.cannedAnswers.end()) {
    return jsonAnswer(200, canned->second);
  }
  // The time is read once, so the whole call works with a single now.
  RouteCall call{state_,
                 options_,
                 request,
                 account,
                 now(),
                 siteAddress(),
                 [this](int accountId, int ticketId) { scheduleStaffReply(accountId, ticketId); }};
  try {
    // A handler refuses a request by throwing PanelError, whose status and text become the answer.
    return jsonAnswer(200, route->second.handler(call));
  } catch (const PanelError& error) {
    return jsonAnswer(error.status(), {{"message", error.what()}});
  } catch (const std::exception& error) {
    // Seeded data a test bent out of shape: fail like a panel's server error.
    g_warning("demo panel: %s failed: %s", received.path.c_str(), error.what());
    return jsonAnswer(500, {{"message", "服务器内部错误"}});
  }
}

// The token in the query is the sole credential; no session is looked up. The text goes out
// without the passphrase encryption that JSON answers get.
DemoPanel::Answer DemoPanel::subscriptionAnswer(const Incoming& incoming) {
  const auto token = incoming.request.query.find("token");
  for (const Account& account : state_.accounts) {
    if (token != incoming.request.query.end() && account.token == token->second) {
      return {200,
              "text/plain; charset=utf-8",
              subscriptionText(state_, account, now()),
              {{"subscription-userinfo", subscriptionUserInfo(account)},
               {"profile-update-interval", "24"}}};
    }
  }
  return {403, "text/plain; charset=utf-8", "token is error"};
}

// Stands in for a payment gateway: the page shows the order, and posting
// the form pays it.
// The live chat's stand-in: names the website and the visitor it was opened
// for, keeps a session cookie as the real chat does, and links outside.
DemoPanel::Answer DemoPanel::chatPage(const Incoming& incoming) const {
  const auto value = [&](const char* key) {
    const auto it = incoming.request.query.find(key);
    return it == incoming.request.query.end() ? std::string() : it->second;
  };
  const std::string website = value("website_id");
  if (website.empty()) return {400, "text/html; charset=utf-8", "<p>website_id missing</p>"};
  Answer answer{200, "text/html; charset=utf-8",
                "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
                "<title>演示客服</title><style>body{font-family:sans-serif;margin:16px}"
                ".msg{background:#eef;border-radius:12px;padding:10px 14px;margin:8px 0}</style>"
                "</head><body><h3>演示在线客服</h3><p id=\"website\">" +
                    escapeHtml(website) + "</p><p id=\"visitor\">" + escapeHtml(value("user_email")) +
                    "</p><div class=\"msg\">您好，有什么可以帮您？</div>"
                    "<p><a id=\"outside\" href=\"https://example.com/help\">帮助中心</a></p>"
                    "</body></html>"};
  answer.headers.emplace_back("Set-Cookie", "demo_chat_session=" + randomHex(8) +
                                                "; Path=/; Max-Age=86400; HttpOnly");
  return answer;
}

// Stands in for a payment gateway: the page shows the order, and posting
// the form pays it.
DemoPanel::Answer DemoPanel::paymentPage(const Incoming& incoming) {
  const auto page = [](const std::string& body) {
    return "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
           "<title>演示支付</title></head><body>" +
           body + "</body></html>";
  };
  for (Account& account : state_.accounts) {
    for (Order& order : account.orders) {
      if (order.tradeNo != incoming.tradeNo) continue;
      // Status 0 is an order still awaiting payment. Checking it before the POST branch keeps a
      // repeated post from fulfilling the order twice.
      if (order.status != 0) {
        return {200, "text/html; charset=utf-8",
                page("<p>订单已支付或已取消，可以返回客户端。</p>")};
      }
      if (incoming.request.method == "POST") {
        fulfilOrder(state_, account, order, now());
        return {200, "text/html; charset=utf-8", page("<p>支付成功，可以返回客户端。</p>")};
      }
      // The form has no action, so it posts back to this URL and the trade number returns in the
      // path. The amount due includes the fee: 1000 plus 50 fen shows ¥10.50.
      return {200, "text/html; charset=utf-8",
              page("<h1>演示支付</h1><p>订单号：" + escapeHtml(order.tradeNo) + "</p><p>应付：" +
                   yuanText(order.totalAmount + order.handlingAmount) +
                   "</p><form method=\"post\"><button type=\"submit\">确认支付（演示，不扣款）"
                   "</button></form>")};
    }
  }
  return {404, "text/html; charset=utf-8", page("<p>订单不存在。</p>")};
}

}  // namespace demo_panel
