// Registration and password reset against the demo panel: how the form
// follows the panel's public settings, what is sent, the code's cooldown on
// the manual clock, and where each outcome leads.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>

#include "app/components/kit/app_button.h"
#include "app/platform/localization.h"
#include "app/screens/auth/email_code_row.h"
#include "app/screens/auth/email_suffix_sheet.h"
#include "app/screens/auth/forgot_password_screen.h"
#include "app/screens/auth/login_screen.h"
#include "app/screens/auth/register_screen.h"
#include "app/screens/dash/dashboard_screen.h"
#include "app/services/log/log_buffer.h"
#include "tests/screens/screen_harness.h"
#include "tests/support/loop.h"
#include "tests/support/run_task.h"
#include "tests/support/widget_tree.h"
#include "tools/demo_panel/seed_data.h"

namespace screen_test {
namespace {

using namespace std::chrono_literals;
using app::tr;
using nlohmann::json;
using testing_support::pumpFor;
using testing_support::pumpUntil;
using testing_support::runToEnd;

constexpr char kRegisterPath[] = "passport/auth/register";
constexpr char kLoginPath[] = "passport/auth/login";
constexpr char kCodePath[] = "passport/comm/sendEmailVerify";
constexpr char kForgetPath[] = "passport/auth/forget";

bool logHas(const std::string& text) {
  return app::LogBuffer::instance().exportText().find(text) != std::string::npos;
}

json guestConfig(json members) {
  json config = {{"tos_url", nullptr}, {"app_description", "demo"}};
  config.update(members);
  return config;
}

// The sign-in form with an account page pushed over it, as the links open
// them; the panel's mailbox is kept for the codes it sends.
class AccountPagesTest : public ScreenHarness {
 protected:
  void SetUp() override {
    ScreenHarness::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    panel.options().mailbox = [this](const std::string& to, const std::string& text) {
      std::smatch digits;
      if (std::regex_search(text, digits, std::regex("[0-9]{6}"))) mailbox[to] = digits.str();
    };
    showPage(std::make_unique<app::LoginScreen>(services()));
  }

  void openRegistration(json config) {
    panel.state().publicConfig = config;
    shell().navigator().push(std::make_unique<app::RegisterScreen>(services(), config));
    settle();
    ASSERT_NE(top<app::RegisterScreen>(), nullptr);
  }
  void openReset() {
    shell().navigator().push(std::make_unique<app::ForgotPasswordScreen>(services()));
    settle();
    ASSERT_NE(top<app::ForgotPasswordScreen>(), nullptr);
  }

  std::vector<demo_panel::ReceivedRequest> requestsTo(const std::string& path) {
    std::vector<demo_panel::ReceivedRequest> found;
    std::copy_if(panel.received().begin(), panel.received().end(), std::back_inserter(found),
                 [&](const auto& r) { return r.path == path; });
    return found;
  }
  json lastBody(const std::string& path) {
    const auto found = requestsTo(path);
    if (found.empty()) return nullptr;
    return json::parse(found.back().body);
  }

  void type(const std::string& hintKey, const std::string& text) {
    entryNamed(tr(hintKey)).set_text(text);
  }
  void fillRegistration(const std::string& email, const std::string& password,
                        const std::string& confirmation, const std::string& invite = "") {
    type(top<app::RegisterScreen>()->rules().suffixes.empty() ? "auth.email_hint"
                                                              : "auth.username_hint",
         email);
    type("auth.new_password_hint", password);
    type("auth.confirm_password_hint", confirmation);
    const bool forced = top<app::RegisterScreen>()->rules().inviteForced;
    type(forced ? "auth.invite_code_required" : "auth.invite_code", invite);
  }
  void submitRegistration() { clickNamed(tr("auth.register_button")); }

  // The send button, whatever it reads now.
  app::AppButton& sendButton() {
    const auto found = testing_support::findWidgets(*topScreen(), [](Gtk::Widget& w) {
      return dynamic_cast<app::EmailCodeRow*>(&w) != nullptr;
    });
    if (found.size() != 1) throw std::runtime_error("no single code row");
    return static_cast<app::EmailCodeRow*>(found.front())->sendButton();
  }
  // Sends a code and waits for the panel to mail it.
  std::string sendCodeTo(const std::string& address) {
    click(sendButton());
    EXPECT_TRUE(pumpUntil([&] { return mailbox.count(address) == 1; })) << address;
    EXPECT_TRUE(pumpUntil([&] { return toastShows(tr("auth.code_sent")); }));
    return mailbox[address];
  }

  std::map<std::string, std::string> mailbox;
};

struct FormCase {
  const char* name;
  json members;
  bool codeRow;
  const char* inviteHint;
  bool suffixBox;
};

class RegistrationFormTest : public AccountPagesTest,
                             public ::testing::WithParamInterface<FormCase> {};

TEST_P(RegistrationFormTest, FollowsThePanelsPublicSettings) {
  const FormCase& c = GetParam();
  openRegistration(guestConfig(c.members));
  EXPECT_EQ(showsNamed(tr("auth.code_hint")), c.codeRow);
  EXPECT_TRUE(showsNamed(tr(c.inviteHint)));
  EXPECT_EQ(showsNamed(tr("auth.username_hint")), c.suffixBox);
  EXPECT_EQ(showsNamed(tr("auth.email_hint")), !c.suffixBox);
  EXPECT_EQ(showsNamed("@a.example"), c.suffixBox);
  EXPECT_TRUE(showsNamed(app::tr("common.back")));
  EXPECT_FALSE(entryNamed(tr("auth.new_password_hint")).get_visibility());
  EXPECT_FALSE(entryNamed(tr("auth.confirm_password_hint")).get_visibility());
  EXPECT_TRUE(logHas("is_email_verify")) << "the settings the page opened with are logged";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegistrationFormTest,
    ::testing::Values(
        FormCase{"verifyOff", {{"is_email_verify", 0}, {"is_invite_force", 0}}, false,
                 "auth.invite_code", false},
        FormCase{"verifyOn", {{"is_email_verify", 1}, {"is_invite_force", 0}}, true,
                 "auth.invite_code", false},
        FormCase{"verifyAsText", {{"is_email_verify", "1"}, {"is_invite_force", 0}}, false,
                 "auth.invite_code", false},
        FormCase{"inviteForceAbsent", {{"is_email_verify", 0}}, false,
                 "auth.invite_code_required", false},
        FormCase{"inviteForceOne", {{"is_email_verify", 0}, {"is_invite_force", 1}}, false,
                 "auth.invite_code_required", false},
        FormCase{"suffixList",
                 {{"is_email_verify", 0},
                  {"is_invite_force", 0},
                  {"email_whitelist_suffix", {"a.example", "b.example"}}},
                 false, "auth.invite_code", true},
        FormCase{"suffixNotAList",
                 {{"is_email_verify", 0}, {"is_invite_force", 0}, {"email_whitelist_suffix", 0}},
                 false, "auth.invite_code", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
  const char* name;
  json members;
  const char* email;
  const char* password;
  const char* confirmation;
  const char* invite;
  const char* toastKey;
};

class RegistrationRefusalTest : public AccountPagesTest,
                                public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RegistrationRefusalTest, ToastsTheFirstProblemAndSendsNothing) {
  const RefusalCase& c = GetParam();
  openRegistration(guestConfig(c.members));
  fillRegistration(c.email, c.password, c.confirmation, c.invite);
  submitRegistration();
  EXPECT_TRUE(pumpUntil([&] { return toastShows(tr(c.toastKey)); })) << tr(c.toastKey);
  pumpFor(100ms);
  EXPECT_EQ(toastCount(), 1u);
  EXPECT_TRUE(panel.received().empty());
  EXPECT_FALSE(top<app::RegisterScreen>()->busy());
}

const json kOpen = {{"is_email_verify", 0}, {"is_invite_force", 0}};
const json kVerify = {{"is_email_verify", 1}, {"is_invite_force", 0}};
const json kForced = {{"is_email_verify", 0}};

INSTANTIATE_TEST_SUITE_P(
    Cases, RegistrationRefusalTest,
    ::testing::Values(
        RefusalCase{"blankEmail", kOpen, "  ", "secret123", "secret123", "", "auth.fill_all_fields"},
        RefusalCase{"noPassword", kOpen, "new@example.com", "", "", "", "auth.fill_all_fields"},
        // The missing code is named before a mismatch further down.
        RefusalCase{"noCode", kVerify, "new@example.com", "secret123", "other", "",
                    "auth.code_hint"},
        RefusalCase{"trailingSpaces", kOpen, "new@example.com", "secret123  ", "secret123", "",
                    "auth.password_mismatch"},
        RefusalCase{"inviteForcedWhenAbsent", kForced, "new@example.com", "secret123",
                    "secret123", "   ", "auth.invite_code_required"}),
    [](const auto& info) { return std::string(info.param.name); });

struct BodyCase {
  const char* name;
  json members;
  const char* invite;
  json expected;  // besides email and password
};

class RegistrationBodyTest : public AccountPagesTest,
                             public ::testing::WithParamInterface<BodyCase> {};

TEST_P(RegistrationBodyTest, SendsTheCodeAndInviteOnlyWhenTheyBelong) {
  const BodyCase& c = GetParam();
  openRegistration(guestConfig(c.members));
  const std::string email = "fresh@example.com";
  json expected = {{"email", email}, {"password", "secret123"}};
  expected.update(c.expected);
  fillRegistration(" " + email + " ", "secret123", "secret123", c.invite);
  if (top<app::RegisterScreen>()->rules().emailVerify) {
    expected["email_code"] = sendCodeTo(email);
    type("auth.code_hint", " " + expected["email_code"].get<std::string>() + " ");
  }
  submitRegistration();
  ASSERT_TRUE(pumpUntil([&] { return !requestsTo(kRegisterPath).empty(); }));
  EXPECT_EQ(lastBody(kRegisterPath), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegistrationBodyTest,
    ::testing::Values(BodyCase{"plain", kOpen, "", json::object()},
                      BodyCase{"withCode", kVerify, "", json::object()},
                      BodyCase{"optionalInviteTyped", kOpen, " DEMO2024 ",
                               {{"invite_code", "DEMO2024"}}},
                      BodyCase{"forcedInvite", kForced, "DEMO2024", {{"invite_code", "DEMO2024"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AccountPagesTest, TheSuffixSheetPicksTheDomainOfTheAddress) {
  openRegistration(guestConfig({{"is_email_verify", 1},
                                {"is_invite_force", 0},
                                {"email_whitelist_suffix", {"a.example", "b.example"}}}));
  type("auth.username_hint", " newuser ");
  sendCodeTo("newuser@a.example");
  EXPECT_EQ(lastBody(kCodePath), (json{{"email", "newuser@a.example"}}));

  clickNamed("@a.example");
  app::EmailSuffixSheet* sheet = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    const auto found = testing_support::findWidgets(shell().view(), [](Gtk::Widget& w) {
      return dynamic_cast<app::EmailSuffixSheet*>(&w) != nullptr && w.get_mapped();
    });
    sheet = found.empty() ? nullptr : static_cast<app::EmailSuffixSheet*>(found.front());
    return sheet != nullptr;
  })) << "the sheet never came up";
  advance(500ms);  // the sheet slides up on the clock
  const auto second = testing_support::findWidgets(*sheet, [](Gtk::Widget& w) {
    auto accessible = w.get_accessible();
    return !dynamic_cast<Gtk::Label*>(&w) && accessible && accessible->get_name() == "@b.example";
  });
  ASSERT_EQ(second.size(), 1u);
  click(*second.front());
  advance(500ms);
  ASSERT_TRUE(pumpUntil([&] { return showsNamed("@b.example"); })) << "the box shows the pick";

  type("auth.code_hint", "000000");
  fillRegistration("newuser", "secret123", "secret123");
  submitRegistration();
  ASSERT_TRUE(pumpUntil([&] { return !requestsTo(kRegisterPath).empty(); }));
  EXPECT_EQ(lastBody(kRegisterPath)["email"], "newuser@b.example");
}

TEST_F(AccountPagesTest, TheSendButtonCountsDownSixtySecondsOnTheClock) {
  openRegistration(guestConfig(kVerify));
  click(sendButton());
  EXPECT_TRUE(pumpUntil([&] { return toastShows(tr("auth.email_first")); }));
  EXPECT_TRUE(panel.received().empty()) << "no address, nothing sent";

  type("auth.email_hint", "count@example.com");
  sendCodeTo("count@example.com");
  EXPECT_EQ(sendButton().text(), "60s");
  EXPECT_FALSE(sendButton().get_sensitive());
  advance(1s);
  EXPECT_EQ(sendButton().text(), "59s");
  for (int i = 0; i < 58; ++i) advance(1s);
  EXPECT_EQ(sendButton().text(), "1s");
  EXPECT_FALSE(sendButton().get_sensitive());
  advance(1s);
  EXPECT_EQ(sendButton().text(), tr("auth.send_code"));
  EXPECT_TRUE(sendButton().get_sensitive());
  advance(5s);
  EXPECT_EQ(sendButton().text(), tr("auth.send_code")) << "the timer stopped at zero";
  EXPECT_EQ(requestsTo(kCodePath).size(), 1u);
}

TEST_F(AccountPagesTest, AFailedCodeRequestStartsNoCooldown) {
  panel.options().faults[kCodePath] = {.status = 400, .message = "发送频繁，请稍后再试"};
  openReset();
  type("auth.email_hint", demo_panel::kDemoEmail);
  click(sendButton());
  EXPECT_TRUE(pumpUntil([&] { return toastShows("发送频繁，请稍后再试"); }));
  EXPECT_EQ(sendButton().text(), tr("auth.send_code"));
  EXPECT_TRUE(sendButton().get_sensitive());
  EXPECT_TRUE(logHas("[Auth] send verification code failed: "));
}

TEST_F(AccountPagesTest, LeavingDuringTheCooldownStopsItsTimer) {
  openReset();
  type("auth.email_hint", demo_panel::kDemoEmail);
  sendCodeTo(demo_panel::kDemoEmail);
  advance(5s);  // the toast has gone; the cooldown runs on
  ASSERT_EQ(sendButton().text(), "55s");
  const std::size_t timersWhileCounting = clock_.pendingTimers();
  clickNamed(app::tr("common.back"));
  ASSERT_TRUE(pumpUntil([&] { return top<app::LoginScreen>() != nullptr; }));
  settle();
  pumpFor(200ms);
  EXPECT_LT(clock_.pendingTimers(), timersWhileCounting) << "the one-second timer went";
  for (int i = 0; i < 3; ++i) advance(1s);
}

struct OutcomeCase {
  const char* name;
  std::function<void(demo_panel::DemoPanel&)> arrange;
  bool reachesDashboard;
};

class RegistrationOutcomeTest : public AccountPagesTest,
                                public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(RegistrationOutcomeTest, SignsTheNewAccountInOrReturnsToTheSignInForm) {
  GetParam().arrange(panel);
  openRegistration(guestConfig(kOpen));
  fillRegistration("brand.new@example.com", "secret123", "secret123");
  submitRegistration();
  ASSERT_TRUE(pumpUntil([&] { return !requestsTo(kLoginPath).empty(); }));
  EXPECT_EQ(lastBody(kLoginPath),
            (json{{"email", "brand.new@example.com"}, {"password", "secret123"}}));
  if (GetParam().reachesDashboard) {
    ASSERT_TRUE(pumpUntil([&] { return top<app::DashboardScreen>() != nullptr; }));
    EXPECT_EQ(shell().navigator().depth(), 1u) << "nothing to go back to";
    EXPECT_TRUE(runToEnd(services().panel().getAuthToken()).has_value());
    EXPECT_FALSE(toastShows(tr("auth.register_success")));
  } else {
    ASSERT_TRUE(pumpUntil([&] { return top<app::LoginScreen>() != nullptr; }));
    EXPECT_TRUE(pumpUntil([&] { return toastShows(tr("auth.register_success")); }));
    EXPECT_EQ(shell().navigator().depth(), 1u);
    EXPECT_EQ(runToEnd(services().panel().getAuthToken()), std::nullopt);
    EXPECT_TRUE(logHas("[Auth] auto-login after register failed: "));
  }
  EXPECT_NE(panel.state().findAccountByEmail("brand.new@example.com"), nullptr);
  EXPECT_FALSE(logHas("secret123"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegistrationOutcomeTest,
    ::testing::Values(
        OutcomeCase{"signedIn", [](auto&) {}, true},
        OutcomeCase{"signInRefused",
                    [](auto& p) {
                      p.options().faults[kLoginPath] = {.status = 500, .message = "维护中"};
                    },
                    false},
        OutcomeCase{"noToken",
                    [](auto& p) { p.options().cannedAnswers[kLoginPath] = {{"data", json::object()}}; },
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AccountPagesTest, APanelRefusalKeepsTheFormAndSaysWhy) {
  openRegistration(guestConfig(kOpen));
  fillRegistration(demo_panel::kDemoEmail, "secret123", "secret123");
  submitRegistration();
  EXPECT_TRUE(pumpUntil([&] { return toastShows("邮箱已在系统中存在"); }));
  ASSERT_TRUE(pumpUntil([&] { return !top<app::RegisterScreen>()->busy(); }));
  EXPECT_EQ(entryNamed(tr("auth.email_hint")).get_text(), demo_panel::kDemoEmail);
  EXPECT_TRUE(requestsTo(kLoginPath).empty());
  EXPECT_TRUE(logHas("[Auth] register failed: "));
}

TEST_F(AccountPagesTest, ResetSetsTheNewPasswordAndReturnsToSignIn) {
  openReset();
  type("auth.email_hint", demo_panel::kDemoEmail);
  const std::string code = sendCodeTo(demo_panel::kDemoEmail);

  type("auth.code_hint", code);
  type("auth.new_password_hint", "brand-new-pass");
  type("auth.confirm_password_hint", "brand-new-pass ");
  clickNamed(tr("auth.reset_button"));
  EXPECT_TRUE(pumpUntil([&] { return toastShows(tr("auth.password_mismatch")); }));
  type("auth.code_hint", "");
  type("auth.confirm_password_hint", "brand-new-pass");
  clickNamed(tr("auth.reset_button"));
  EXPECT_TRUE(pumpUntil([&] { return toastShows(tr("auth.fill_all_fields")); }));
  EXPECT_TRUE(requestsTo(kForgetPath).empty());

  type("auth.code_hint", code);
  entryNamed(tr("auth.confirm_password_hint")).grab_focus();
  press(GDK_KEY_Return);  // the last field's done action submits
  ASSERT_TRUE(pumpUntil([&] { return top<app::LoginScreen>() != nullptr; }));
  EXPECT_TRUE(pumpUntil([&] { return toastShows(tr("auth.password_reset_ok")); }));
  EXPECT_EQ(lastBody(kForgetPath), (json{{"email", demo_panel::kDemoEmail},
                                          {"password", "brand-new-pass"},
                                          {"email_code", code}}));
  EXPECT_EQ(panel.demoAccount().password, "brand-new-pass");
}

TEST_F(AccountPagesTest, AWrongResetCodeKeepsTheFormWithThePanelsReason) {
  openReset();
  type("auth.email_hint", demo_panel::kDemoEmail);
  type("auth.code_hint", "999999x");
  type("auth.new_password_hint", "brand-new-pass");
  type("auth.confirm_password_hint", "brand-new-pass");
  clickNamed(tr("auth.reset_button"));
  EXPECT_TRUE(pumpUntil([&] { return toastShows("邮箱验证码有误"); }));
  ASSERT_TRUE(pumpUntil([&] { return !top<app::ForgotPasswordScreen>()->busy(); }));
  EXPECT_EQ(entryNamed(tr("auth.code_hint")).get_text(), "999999x");
  EXPECT_EQ(panel.demoAccount().password, demo_panel::kDemoPassword);
  EXPECT_TRUE(logHas("[Auth] reset password failed: "));
}

}  // namespace
}  // namespace screen_test
