// The account side: registration and password changes, tickets with staff
// answers, invitations and the commission.
#include <chrono>

#include "tests/support/loop.h"
#include "tests/tools/demo_panel_fixture.h"
#include "tools/demo_panel/seed_data.h"

namespace demo_panel {
namespace {

using demo_panel::PrintTo;

using namespace std::chrono_literals;
using nlohmann::json;

// login() returns the raw reply, so a test can expect success or refusal by status alone. It
// leaves `credential` as it was, and a credential already set still goes along with the request.
class AccountFlowTest : public DemoPanelTest {
 protected:
  testing_support::HttpReply login(const std::string& email, const std::string& password) {
    return post("passport/auth/login", {{"email", email}, {"password", password}});
  }
};

// Registration itself answers with `auth_data`, which serves as the session here without a
// separate sign-in. An account without a plan is expected to have null for both `plan_id` and
// `plan`, but an empty array, not null, for its servers.
TEST_F(AccountFlowTest, RegisteredUserSignsInWithoutAPlan) {
  const json data = dataOf(post("passport/auth/register",
                                {{"email", "fresh@example.com"}, {"password", "fresh-password"}}));
  credential = data["auth_data"];
  const json subscription = dataOf(get("user/getSubscribe"));
  EXPECT_TRUE(subscription["plan_id"].is_null());
  EXPECT_TRUE(subscription["plan"].is_null());
  EXPECT_EQ(subscription["email"], "fresh@example.com");
  EXPECT_EQ(dataOf(get("user/server/fetch")), json::array());
  EXPECT_EQ(login("fresh@example.com", "fresh-password").status, 200u);
}

// One refused registration. `name` becomes the test's suffix, so it must be unique and made of
// letters, digits or underscores; `refusal` is compared with the whole message.
struct RegistrationCase {
  std::string name;
  json publicConfig;  // merged into guest/comm/config
  json body;
  std::string refusal;
};

class RegistrationRuleTest : public AccountFlowTest,
                             public ::testing::WithParamInterface<RegistrationCase> {};

TEST_P(RegistrationRuleTest, RefusesWithTheReason) {
  // update() replaces the keys the row names and keeps the rest, so a row with json::object() runs
  // on the seeded config. Each test has its own panel, so the change doesn't reach the next row.
  panel.state().publicConfig.update(GetParam().publicConfig);
  EXPECT_EQ(messageOf(post("passport/auth/register", GetParam().body), 400), GetParam().refusal);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, RegistrationRuleTest,
    ::testing::Values(RegistrationCase{"TakenEmail",
                                       json::object(),
                                       {{"email", kDemoEmail}, {"password", "some-password"}},
                                       "邮箱已在系统中存在"},
                      RegistrationCase{"MissingEmailCode",
                                       {{"is_email_verify", 1}},
                                       {{"email", "a@example.com"}, {"password", "some-password"}},
                                       "邮箱验证码有误"},
                      RegistrationCase{"InviteForced",
                                       {{"is_invite_force", 1}},
                                       {{"email", "a@example.com"}, {"password", "some-password"}},
                                       "必须使用邀请码才可以注册"},
                      RegistrationCase{"UnknownInvite",
                                       json::object(),
                                       {{"email", "a@example.com"},
                                        {"password", "some-password"},
                                        {"invite_code", "NOPE"}},
                                       "邀请码无效"},
                      RegistrationCase{"SuffixNotAllowed",
                                       {{"email_whitelist_suffix", {"qq.com", "163.com"}}},
                                       {{"email", "a@example.com"}, {"password", "some-password"}},
                                       "邮箱后缀不处于白名单中"}),
    [](const auto& info) { return info.param.name; });

// Follows a code from sending to use. The code is taken from the panel's state, and the captured
// mail is then checked to contain it, so the test doesn't depend on the wording of the mail.
TEST_F(AccountFlowTest, EmailCodeFromTheMailboxCompletesRegistration) {
  std::string mail;
  panel.options().mailbox = [&](const std::string& to, const std::string& text) {
    EXPECT_EQ(to, "coded@example.com");
    mail = text;
  };
  panel.state().publicConfig["is_email_verify"] = 1;
  // The mail and the stored code are both read right after this reply, so the panel must have
  // produced them before it answers; at() throws if no code was stored.
  dataOf(post("passport/comm/sendEmailVerify", {{"email", "coded@example.com"}}));
  const std::string code = panel.state().emailCodes.at("coded@example.com");
  EXPECT_NE(mail.find(code), std::string::npos) << mail;
  dataOf(post("passport/auth/register", {{"email", "coded@example.com"},
                                         {"password", "coded-password"},
                                         {"email_code", code},
                                         {"invite_code", "DEMO8K2P"}}));
  // An absolute count: it depends on the seeded number of invited users as well as on the one
  // registration above, which used the demo account's invite code.
  EXPECT_EQ(panel.demoAccount().invitedUsers, 8);
  // A code is good for one use.
  EXPECT_EQ(messageOf(post("passport/auth/register", {{"email", "again@example.com"},
                                                      {"password", "coded-password"},
                                                      {"email_code", code}}),
                      400),
            "邮箱验证码有误");
}

// Signing in first gives the reset a live session to end. `credential` still holds that session
// afterwards, since login() doesn't replace it, so user/info must now answer 403 while the two
// logins tell the old password from the new one.
TEST_F(AccountFlowTest, PasswordResetEndsOldSessions) {
  signIn();
  dataOf(post("passport/comm/sendEmailVerify", {{"email", kDemoEmail}}));
  const std::string code = panel.state().emailCodes.at(kDemoEmail);
  dataOf(post("passport/auth/forget",
              {{"email", kDemoEmail}, {"password", "brand-new-password"}, {"email_code", code}}));
  EXPECT_EQ(get("user/info").status, 403u);
  EXPECT_EQ(login(kDemoEmail, kDemoPassword).status, 400u);
  EXPECT_EQ(login(kDemoEmail, "brand-new-password").status, 200u);
}

// Each refusal has one cause: first a wrong old password with an acceptable new one (400), then
// the right old password with a new one of 5 characters (422). The last change still gives
// kDemoPassword as the old password, which also shows that the refused attempts changed nothing.
TEST_F(AccountFlowTest, ChangePasswordChecksTheOldOne) {
  signIn();
  EXPECT_EQ(messageOf(post("user/changePassword",
                           {{"old_password", "wrong-old"}, {"new_password", "new-password-1"}}),
                      400),
            "旧密码有误");
  EXPECT_EQ(messageOf(post("user/changePassword",
                           {{"old_password", kDemoPassword}, {"new_password", "short"}}),
                      422),
            "密码必须大于8个字符");
  dataOf(post("user/changePassword",
              {{"old_password", kDemoPassword}, {"new_password", "new-password-1"}}));
  EXPECT_EQ(login(kDemoEmail, "new-password-1").status, 200u);
}

class TicketFlowTest : public DemoPanelTest {
 protected:
  void SetUp() override { signIn(); }

  // Finds the id in the ticket list, then fetches that ticket by id to get its messages. It asks
  // the panel anew on each call, so callers see the current state, and the first ticket with the
  // subject wins. dump() writes a numeric id as plain digits for the query. With no match the test
  // is marked failed and an empty object comes back.
  json ticketNamed(const std::string& subject) {
    for (const json& ticket : dataOf(get("user/ticket/fetch"))) {
      if (ticket["subject"] == subject)
        return dataOf(get("user/ticket/fetch?id=" + ticket["id"].dump()));
    }
    ADD_FAILURE() << "no ticket " << subject;
    return json::object();
  }
};

TEST_F(TicketFlowTest, ConversationGrowsAndCloses) {
  dataOf(post("user/ticket/save",
              {{"subject", "无法付款"}, {"level", 1}, {"message", "支付宝付款后订单未开通"}}));
  json ticket = ticketNamed("无法付款");
  // Fatal on a wrong size, because the next line indexes the first message.
  ASSERT_EQ(ticket["message"].size(), 1u);
  EXPECT_EQ(ticket["message"][0]["is_me"], true);
  EXPECT_EQ(ticket["status"], 0);

  // `ticket` is a snapshot from before the reply. Only its id is used from here on; the later
  // checks fetch the ticket again.
  const int id = ticket["id"];
  dataOf(post("user/ticket/reply", {{"id", id}, {"message", "订单号 2024…"}}));
  EXPECT_EQ(ticketNamed("无法付款")["message"].size(), 2u);

  dataOf(post("user/ticket/close", {{"id", id}}));
  EXPECT_EQ(ticketNamed("无法付款")["status"], 1);
  EXPECT_EQ(messageOf(post("user/ticket/reply", {{"id", id}, {"message", "还在吗"}}), 400),
            "工单已关闭");
}

// The first fetch must come within the 100 ms wait, while the user's own message is still the last
// one. The test then waits 300 ms, three times the configured delay, before it expects the staff
// answer at the end.
TEST_F(TicketFlowTest, StaffAnswerArrivesAfterTheConfiguredWait) {
  panel.options().staffReplyAfter = 100ms;
  dataOf(post("user/ticket/reply", {{"id", 3}, {"message", "补充：主要是晚上"}}));
  EXPECT_EQ(dataOf(get("user/ticket/fetch?id=3"))["message"].back()["is_me"], true);
  testing_support::pumpFor(300ms);
  const json ticket = dataOf(get("user/ticket/fetch?id=3"));
  EXPECT_EQ(ticket["message"].back()["is_me"], false);
  EXPECT_EQ(ticket["reply_status"], 0);  // XiaoV2Board: nothing waits for staff
}

// Relies on the seed having ticket 2 closed with three messages and no ticket 999. For the unknown
// id just the status and a non-empty message are fixed, not the text.
TEST_F(TicketFlowTest, SeededClosedTicketStaysClosed) {
  const json ticket = dataOf(get("user/ticket/fetch?id=2"));
  EXPECT_EQ(ticket["status"], 1);
  EXPECT_EQ(ticket["message"].size(), 3u);
  EXPECT_FALSE(messageOf(get("user/ticket/fetch?id=999"), 400).empty());
}

class InviteFlowTest : public DemoPanelTest {
 protected:
  void SetUp() override { signIn(); }
};

// `stat` is a bare array without keys, so the order is the contract: invited users, commission
// earned, pending commission, rate, available commission. The earned total is summed from the
// account's records here rather than read from a stored field.
TEST_F(InviteFlowTest, StatisticsArePositional) {
  const json invite = dataOf(get("user/invite/fetch"));
  const Account& account = panel.demoAccount();
  Fen earned = 0;
  for (const CommissionRecord& record : account.commissions) earned += record.getAmount;
  EXPECT_EQ(invite["stat"], json({account.invitedUsers, earned, account.pendingCommission,
                                  account.commissionRate, account.commissionBalance}));
  EXPECT_EQ(invite["codes"][0]["code"], "DEMO8K2P");
}

// Fills up to the limit of 5 from whatever the seed holds: with 2 seeded codes the loop would
// create 3. The next request must be refused. Creating a code is a GET here, although it changes
// the account.
TEST_F(InviteFlowTest, NewCodesStopAtTheLimit) {
  const std::size_t seeded = panel.demoAccount().inviteCodes.size();
  for (std::size_t i = seeded; i < 5; ++i) EXPECT_EQ(dataOf(get("user/invite/save")), true);
  EXPECT_EQ(dataOf(get("user/invite/fetch"))["codes"].size(), 5u);
  EXPECT_EQ(messageOf(get("user/invite/save"), 400), "已达到创建数量上限");
}

// The seed has four records. With 3 per page, page 2 skips (2 - 1) * 3 = 3 records and holds just
// the fourth, index 3.
TEST_F(InviteFlowTest, DetailsArePaged) {
  EXPECT_EQ(dataOf(get("user/invite/details?current=1&page_size=50")).size(), 4u);
  const json second = dataOf(get("user/invite/details?current=2&page_size=3"));
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0]["get_amount"], panel.demoAccount().commissions[3].getAmount);
}

// The seeded commission has to be 12800, as 12800 - 2800 leaves the 10000 expected here. Asking
// for 10001 is then one too many, which tests the limit at its edge.
TEST_F(InviteFlowTest, TransferMovesCommissionToBalance) {
  const Fen balance = panel.demoAccount().balance;
  dataOf(post("user/transfer", {{"transfer_amount", 2800}}));
  EXPECT_EQ(panel.demoAccount().commissionBalance, 10000);
  EXPECT_EQ(panel.demoAccount().balance, balance + 2800);
  EXPECT_EQ(messageOf(post("user/transfer", {{"transfer_amount", 10001}}), 400),
            "推广佣金余额不足");
}

TEST_F(InviteFlowTest, WithdrawalBecomesATicketUnlessClosed) {
  dataOf(post("user/ticket/withdraw",
              {{"withdraw_account", "demo@alipay"}, {"withdraw_method", "支付宝"}}));
  // Refers into the account's own ticket list, so it is read before the further requests below.
  const Ticket& ticket = panel.demoAccount().tickets.back();
  EXPECT_EQ(ticket.subject, "[提现申请] 本工单由系统发出");
  EXPECT_NE(ticket.messages.front().text.find("demo@alipay"), std::string::npos);

  EXPECT_EQ(messageOf(post("user/ticket/withdraw",
                           {{"withdraw_account", "x"}, {"withdraw_method", "银行卡"}}),
                      422),
            "提现方式不支持");
  // Set last and tried with the method accepted above, so the closed withdrawal is the one reason
  // left for the 400; an unsupported method gives 422.
  panel.state().userConfig["withdraw_close"] = 1;
  EXPECT_EQ(messageOf(post("user/ticket/withdraw",
                           {{"withdraw_account", "x"}, {"withdraw_method", "支付宝"}}),
                      400),
            "不支持提现");
}

// The flags are compared as JSON values, where true and 1 differ, so the mix of numbers and a
// boolean must arrive unconverted. The third notice's content is a string that itself parses as a
// JSON array, and a notice without an image leaves out `img_url` instead of sending null.
TEST_F(DemoPanelTest, NoticesKeepTheirShowFlagsAndContentKinds) {
  signIn();
  const json notices = dataOf(get("user/notice/fetch"));
  ASSERT_EQ(notices.size(), panel.state().notices.size());
  std::vector<json> shown;
  for (const json& notice : notices) shown.push_back(notice["show"]);
  EXPECT_EQ(shown, (std::vector<json>{1, true, 1, 0, 1}));
  EXPECT_TRUE(json::parse(notices[2]["content"].get<std::string>()).is_array());
  EXPECT_TRUE(notices[0].contains("img_url"));
  EXPECT_FALSE(notices[1].contains("img_url"));
}

// There is no signIn() here, so no Authorization header is sent and the token in the query alone
// decides.
TEST_F(DemoPanelTest, AppVersionNeedsTheSubscriptionToken) {
  EXPECT_TRUE(dataOf(get("client/app/getVersion?token=" + panel.demoAccount().token)).is_object());
  EXPECT_EQ(messageOf(get("client/app/getVersion?token=wrong"), 403), "token is error");
}

}  // namespace
}  // namespace demo_panel
