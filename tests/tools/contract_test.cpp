// Every endpoint the client calls answers in the panel's envelope, and the
// account endpoints refuse a request without a session.
#include <functional>

#include "tests/tools/demo_panel_fixture.h"
#include "tools/demo_panel/seed_data.h"

namespace demo_panel {
namespace {

using demo_panel::PrintTo;

using nlohmann::json;

// The JSON type expected of `data`. Null matches none of them, so an endpoint that answers null
// fails.
enum class Shape { Object, List, Text, Number, Boolean };

// One row of the endpoint table, filled by position: to set `kind` or `prepare`, a row must also
// spell out the members before it. `name` becomes the test's suffix and must be unique.
struct Endpoint {
  std::string name;
  std::string method;
  std::string path;  // may carry a query
  // Null when there is nothing to send; a POST then carries an empty object.
  json body;
  Shape data;
  // Rows with true also run in AccountEndpointTest, which expects a 403 without a session.
  bool needsSession = true;
  PanelKind kind = PanelKind::XiaoV2Board;
  // Brings the seed into the state the call needs.
  std::function<void(DemoPanel&)> prepare = nullptr;
};

// Moves the demo account's orders from status 0 to 2 directly in the panel's state, so that the
// OrderSave row starts with none at status 0.
void clearPendingOrders(DemoPanel& panel) {
  for (Order& order : panel.demoAccount().orders) {
    if (order.status == 0) order.status = 2;
  }
}

// Number takes integers and fractions but not booleans, which are a JSON type of their own, so 1
// and true are told apart.
bool hasShape(const json& value, Shape shape) {
  switch (shape) {
    case Shape::Object:
      return value.is_object();
    case Shape::List:
      return value.is_array();
    case Shape::Text:
      return value.is_string();
    case Shape::Number:
      return value.is_number();
    case Shape::Boolean:
      return value.is_boolean();
  }
  // Reached just for a value outside the enum; the switch has no default.
  return false;
}

// Must stay above kEndpoints: both are built at run time in order of definition, and rows there
// join this string into their paths.
const std::string kSeededTrade = "2024120114300100000001";

// Rows don't affect each other, because each test has a fresh panel: OrderCheckout and OrderCancel
// can both use the same seeded order, and TicketClose leaves ticket 1 open for TicketReply. The
// literal token in the AppVersion row has to match the seeded account's.
const Endpoint kEndpoints[] = {
    {"PublicConfig", "GET", "guest/comm/config", nullptr, Shape::Object, false},
    {"Login",
     "POST",
     "passport/auth/login",
     {{"email", kDemoEmail}, {"password", kDemoPassword}},
     Shape::Object,
     false},
    {"Register",
     "POST",
     "passport/auth/register",
     {{"email", "new.user@example.com"}, {"password", "new-password-1"}},
     Shape::Object,
     false},
    {"SendEmailVerify",
     "POST",
     "passport/comm/sendEmailVerify",
     {{"email", "new.user@example.com"}},
     Shape::Boolean,
     false},
    {"Forget",
     "POST",
     "passport/auth/forget",
     {{"email", kDemoEmail}, {"password", "another-password"}, {"email_code", "246810"}},
     Shape::Boolean,
     false,
     PanelKind::XiaoV2Board,
     [](DemoPanel& p) { p.state().emailCodes[kDemoEmail] = "246810"; }},
    {"QuickLoginUrl", "POST", "passport/auth/getQuickLoginUrl", nullptr, Shape::Text},
    {"UserInfo", "GET", "user/info", nullptr, Shape::Object},
    {"UserUpdate", "POST", "user/update", {{"auto_renewal", 1}}, Shape::Boolean},
    {"ChangePassword",
     "POST",
     "user/changePassword",
     {{"old_password", kDemoPassword}, {"new_password", "changed-password"}},
     Shape::Boolean},
    {"Subscribe", "GET", "user/getSubscribe", nullptr, Shape::Object},
    {"Servers", "GET", "user/server/fetch", nullptr, Shape::List},
    {"Notices", "GET", "user/notice/fetch", nullptr, Shape::List},
    {"Plans", "GET", "user/plan/fetch", nullptr, Shape::List},
    {"CouponCheck",
     "POST",
     "user/coupon/check",
     {{"code", "DEMO10"}, {"plan_id", 1}},
     Shape::Object},
    {"OrderSave",
     "POST",
     "user/order/save",
     {{"plan_id", 1}, {"period", "month_price"}},
     Shape::Text,
     true,
     PanelKind::XiaoV2Board,
     clearPendingOrders},
    {"OrderCheckout",
     "POST",
     "user/order/checkout",
     {{"trade_no", kSeededTrade}, {"method", 1}},
     Shape::Text},
    {"OrderCancel", "POST", "user/order/cancel", {{"trade_no", kSeededTrade}}, Shape::Boolean},
    {"OrderFetch", "GET", "user/order/fetch", nullptr, Shape::List},
    {"OrderDetail", "GET", "user/order/detail?trade_no=" + kSeededTrade, nullptr, Shape::Object},
    {"PaymentMethods", "GET", "user/order/getPaymentMethod", nullptr, Shape::List},
    {"OrderCheck", "GET", "user/order/check?trade_no=" + kSeededTrade, nullptr, Shape::Number},
    {"XBoardGiftCard",
     "POST",
     "user/gift-card/redeem",
     {{"code", "DEMO-GIFT-BALANCE"}},
     Shape::Object,
     true,
     PanelKind::XBoard},
    {"XiaoGiftCard",
     "POST",
     "user/redeemgiftcard",
     {{"giftcard", "DEMO-GIFT-BALANCE"}},
     Shape::Object},
    {"UserConfig", "GET", "user/comm/config", nullptr, Shape::Object},
    {"InviteFetch", "GET", "user/invite/fetch", nullptr, Shape::Object},
    {"InviteSave", "GET", "user/invite/save", nullptr, Shape::Boolean},
    {"InviteDetails", "GET", "user/invite/details?current=1&page_size=50", nullptr, Shape::List},
    {"Transfer", "POST", "user/transfer", {{"transfer_amount", 1000}}, Shape::Boolean},
    {"Withdraw",
     "POST",
     "user/ticket/withdraw",
     {{"withdraw_account", "demo@alipay"}, {"withdraw_method", "支付宝"}},
     Shape::Boolean},
    {"TicketList", "GET", "user/ticket/fetch", nullptr, Shape::List},
    {"TicketDetail", "GET", "user/ticket/fetch?id=1", nullptr, Shape::Object},
    {"TicketSave",
     "POST",
     "user/ticket/save",
     {{"subject", "测试工单"}, {"level", 0}, {"message", "你好"}},
     Shape::Boolean},
    {"TicketReply", "POST", "user/ticket/reply", {{"id", 1}, {"message", "谢谢"}}, Shape::Boolean},
    {"TicketClose", "POST", "user/ticket/close", {{"id", 1}}, Shape::Boolean},
    {"TrafficLog", "GET", "user/stat/getTrafficLog", nullptr, Shape::List},
    {"AppVersion", "GET", "client/app/getVersion?token=demo0subscription0token000000001", nullptr,
     Shape::Object, false},
};

class EndpointTest : public DemoPanelTest, public ::testing::WithParamInterface<Endpoint> {
 protected:
  // Any method other than "GET" is sent as a POST. Without the replacement, a null body would go
  // out as the text "null" instead of {}.
  testing_support::HttpReply call(const Endpoint& endpoint) {
    if (endpoint.method == "GET") return get(endpoint.path);
    return post(endpoint.path, endpoint.body.is_null() ? json::object() : endpoint.body);
  }
};

// The panel's kind and state are set before the first request, sign-in included. Rows that need no
// session are called signed in too; here just the shape of the answer matters. If the envelope is
// broken, dataOf() returns null, and the shape check fails as well.
TEST_P(EndpointTest, AnswersDataOfTheExpectedShape) {
  const Endpoint& endpoint = GetParam();
  panel.options().kind = endpoint.kind;
  if (endpoint.prepare) endpoint.prepare(panel);
  signIn();
  const json data = dataOf(call(endpoint));
  EXPECT_TRUE(hasShape(data, endpoint.data)) << data.dump(2);
}

INSTANTIATE_TEST_SUITE_P(Index, EndpointTest, ::testing::ValuesIn(kEndpoints),
                         [](const auto& info) { return info.param.name; });

// Adds nothing, but gives the refusal test a suite of its own. On EndpointTest it would run for
// the public rows too, which answer without a session.
class AccountEndpointTest : public EndpointTest {};

// Tries two cases: an empty `credential`, for which no Authorization header is sent, and one the
// panel never issued. `prepare` isn't run, since the refusal must not depend on the account's
// state.
TEST_P(AccountEndpointTest, RefusesWithoutASession) {
  const Endpoint& endpoint = GetParam();
  panel.options().kind = endpoint.kind;
  EXPECT_FALSE(messageOf(call(endpoint), 403).empty());
  credential = "not-a-session";
  EXPECT_FALSE(messageOf(call(endpoint), 403).empty());
}

// Copies the rows that need a session, which leaves out sign-in, registration and the other public
// calls.
std::vector<Endpoint> accountEndpoints() {
  std::vector<Endpoint> endpoints;
  for (const Endpoint& endpoint : kEndpoints) {
    if (endpoint.needsSession) endpoints.push_back(endpoint);
  }
  return endpoints;
}

INSTANTIATE_TEST_SUITE_P(Index, AccountEndpointTest, ::testing::ValuesIn(accountEndpoints()),
                         [](const auto& info) { return info.param.name; });

TEST_F(DemoPanelTest, WrongPasswordIsRefusedWithAMessage) {
  const auto reply =
      post("passport/auth/login", {{"email", kDemoEmail}, {"password", "wrong-password"}});
  EXPECT_EQ(messageOf(reply, 400), "邮箱或密码错误");
}

// The login answer holds two values that aren't interchangeable: `auth_data` opens the account,
// while `token` belongs to the subscription and gets a 403 as a session.
TEST_F(DemoPanelTest, SignInGivesAuthDataThatOpensTheAccount) {
  const json data =
      dataOf(post("passport/auth/login", {{"email", kDemoEmail}, {"password", kDemoPassword}}));
  ASSERT_TRUE(data["auth_data"].is_string());
  EXPECT_EQ(data["token"], panel.demoAccount().token);
  credential = data["auth_data"];
  EXPECT_EQ(dataOf(get("user/info"))["email"], kDemoEmail);
  // The subscription token is not a session.
  credential = panel.demoAccount().token;
  EXPECT_EQ(get("user/info").status, 403u);
}

// The reverse of the test above: `auth_data` is null and `token` opens the account. The login is
// written out because signIn() reads `auth_data` as a string and would throw on null.
TEST_F(DemoPanelTest, WithoutAuthDataTheTokenIsTheSession) {
  panel.options().loginWithoutAuthData = true;
  const json data =
      dataOf(post("passport/auth/login", {{"email", kDemoEmail}, {"password", kDemoPassword}}));
  EXPECT_TRUE(data["auth_data"].is_null());
  credential = data["token"];
  EXPECT_EQ(dataOf(get("user/info"))["email"], kDemoEmail);
}

// Signed in, so that a missing session can't be the cause. An unknown path gives 404, and a known
// path with the wrong method gives 405, tried both as a POST to a GET endpoint and the other way
// round.
TEST_F(DemoPanelTest, UnknownPathAndWrongMethodFailWithAMessage) {
  signIn();
  EXPECT_FALSE(messageOf(get("user/no-such-thing"), 404).empty());
  EXPECT_FALSE(messageOf(post("user/info", json::object()), 405).empty());
  EXPECT_FALSE(messageOf(get("user/order/save"), 405).empty());
}

// Covers a missing `trade_no` and a `plan_id` of the wrong type; both must give 422, not 400 or
// 500.
TEST_F(DemoPanelTest, MissingFieldIsAValidationFailure) {
  signIn();
  EXPECT_FALSE(messageOf(post("user/order/cancel", json::object()), 422).empty());
  EXPECT_FALSE(messageOf(post("user/order/save", {{"plan_id", "one"}}), 422).empty());
}

// Puts a string where other tests put the number 1. The request itself is well formed, so the
// fault lies in the panel's state, and the answer must still be a JSON body with a message.
TEST_F(DemoPanelTest, SeedBentOutOfShapeFailsLikeAServerError) {
  panel.state().publicConfig["is_email_verify"] = "yes";
  const auto reply = post("passport/auth/register",
                          {{"email", "bent@example.com"}, {"password", "bent-password"}});
  EXPECT_EQ(messageOf(reply, 500), "服务器内部错误");
}

// `configured` is the prefix as given in the options, possibly with missing or extra slashes;
// `path` is what it must come to.
struct PrefixCase {
  std::string name;
  std::string configured;
  std::string path;  // where guest/comm/config lives
};

class PrefixTest : public DemoPanelTest, public ::testing::WithParamInterface<PrefixCase> {};

// The prefix is set after the fixture has started the panel, so it must take effect on a running
// one. The expected base is the path cut before "guest": "/api/v2/guest/comm/config" is cut at
// index 8, leaving "/api/v2/".
TEST_P(PrefixTest, ServesBelowTheNormalisedPrefix) {
  panel.options().apiPrefix = GetParam().configured;
  const std::string site = panel.siteAddress();
  // Builds the address by hand, because get() would use apiBase(), which is itself checked below.
  const auto reply = send({.url = site + GetParam().path});
  EXPECT_TRUE(dataOf(reply).is_object());
  EXPECT_EQ(panel.apiBase(), site + GetParam().path.substr(0, GetParam().path.rfind("guest")));
}

// "/api/v2//" must lose its doubled slash, and an empty prefix must leave a single "/" before
// "guest".
INSTANTIATE_TEST_SUITE_P(
    Prefixes, PrefixTest,
    ::testing::Values(PrefixCase{"Default", "api/v1/", "/api/v1/guest/comm/config"},
                      PrefixCase{"Slashes", "/api/v2//", "/api/v2/guest/comm/config"},
                      PrefixCase{"Empty", "", "/guest/comm/config"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace demo_panel
