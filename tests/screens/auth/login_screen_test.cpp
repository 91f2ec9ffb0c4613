// The sign-in screen against the demo panel: what it sends, what it stores,
// where it goes, and what the user is told when it fails.
#include "app/screens/auth/login_screen.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/platform/localization.h"
#include "app/screens/app_title.h"
#include "app/screens/dash/dashboard_screen.h"
#include "app/services/auth_token_store.h"
#include "app/services/log/log_buffer.h"
#include "app/services/request.h"
#include "tests/screens/screen_harness.h"
#include "tests/support/loop.h"
#include "tests/support/run_task.h"
#include "tools/demo_panel/seed_data.h"

namespace screen_test {
namespace {

using namespace std::chrono_literals;
using app::tr;
using nlohmann::json;
using testing_support::pumpFor;
using testing_support::pumpUntil;
using testing_support::runToEnd;

constexpr char kLoginPath[] = "passport/auth/login";

// Searches the text of the whole buffer, so a match shows that the line was logged at some point,
// not that it came last.
bool logHas(const std::string& text) {
  return app::LogBuffer::instance().exportText().find(text) != std::string::npos;
}

class LoginScreenTest : public ScreenHarness {
 protected:
  void SetUp() override {
    ScreenHarness::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // A sign-in ends on the dashboard, whose home tab then starts no core.
    removeDemoPlan();
    showPage(std::make_unique<app::LoginScreen>(services()));
    screen = top<app::LoginScreen>();
  }

  // The widgets are looked up by their translated names on each call, so the tests follow the
  // active language and keep no references of their own.
  Gtk::Entry& emailField() { return entryNamed(tr("auth.email_hint")); }
  Gtk::Entry& passwordField() { return entryNamed(tr("auth.password_hint")); }
  // A cast to a reference throws std::bad_cast when the widget with this name is not a button.
  Gtk::Button& submitButton() { return dynamic_cast<Gtk::Button&>(named(tr("auth.login_button"))); }

  void fill(const std::string& email, const std::string& password) {
    emailField().set_text(email);
    passwordField().set_text(password);
  }
  void submit() { click(submitButton()); }

  // Returns copies, so the result stays valid while the panel goes on receiving.
  std::vector<demo_panel::ReceivedRequest> loginRequests() {
    std::vector<demo_panel::ReceivedRequest> found;
    std::copy_if(panel.received().begin(), panel.received().end(), std::back_inserter(found),
                 [](const auto& r) { return r.path == kLoginPath; });
    return found;
  }

  // The sign-in was sent and has come back to the form.
  void waitForFailure() {
    // Both conditions are needed: busy() alone could be false because the sign-in has not begun,
    // and a received request alone does not mean that its answer has been handled.
    ASSERT_TRUE(pumpUntil([&] { return !loginRequests().empty() && !screen->busy(); }))
        << "the sign-in never ended";
  }

  // Does not own the screen, which was handed to showPage(). LeavingTest stops using it once
  // another page is shown.
  app::LoginScreen* screen = nullptr;
};

TEST_F(LoginScreenTest, ShowsTheFormAsAssistiveToolsFindIt) {
  const auto texts = shownTexts();
  for (const std::string& text :
       {tr("auth.login_title", app::_appTitle()), tr("auth.login_subtitle")}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
  }
  EXPECT_EQ(emailField().get_input_purpose(), Gtk::INPUT_PURPOSE_EMAIL);
  EXPECT_TRUE(emailField().get_visibility());
  EXPECT_FALSE(passwordField().get_visibility()) << "the password starts hidden";
  EXPECT_TRUE(submitButton().get_sensitive());
  EXPECT_TRUE(showsNamed(tr("auth.no_account_question")));
  EXPECT_TRUE(showsNamed(tr("auth.forgot_password_question")));
  EXPECT_FALSE(showsNamed(app::tr("common.back"))) << "the sign-in screen is a root screen";
}

TEST_F(LoginScreenTest, EnterInTheEmailFieldMovesOnToThePassword) {
  emailField().grab_focus();
  press(GDK_KEY_Return);
  EXPECT_TRUE(passwordField().has_focus());
  // Enter in this field moves the focus and must not submit a half-filled form.
  EXPECT_TRUE(panel.received().empty());
}

struct EmptyCase {
  const char* name;
  const char* email;
  const char* password;
};

// LoginScreenTest is already a gtest fixture, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class EmptyFieldsTest : public LoginScreenTest, public ::testing::WithParamInterface<EmptyCase> {};

TEST_P(EmptyFieldsTest, OnlyAskForBothAndSendNothing) {
  fill(GetParam().email, GetParam().password);
  submit();
  EXPECT_TRUE(pumpUntil([&] { return toastShows(tr("auth.enter_email_password")); }));
  // Gives a request sent by mistake time to reach the panel before its absence is checked.
  pumpFor(100ms);
  EXPECT_TRUE(panel.received().empty());
  EXPECT_FALSE(screen->busy());
  EXPECT_TRUE(submitButton().get_sensitive());
}

// The first two cases carry a password, so the message appears there only if the blanks, including
// the non-ASCII U+3000, are trimmed down to an empty email.
INSTANTIATE_TEST_SUITE_P(Cases, EmptyFieldsTest,
                         ::testing::Values(EmptyCase{"emailOfSpaces", "   ", "demo123456"},
                                           EmptyCase{"emailOfIdeographicSpace", "\u3000\t",
                                                     "demo123456"},
                                           EmptyCase{"noPassword", "demo@example.com", ""},
                                           EmptyCase{"nothing", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginScreenTest, SendsTheTrimmedEmailAndThePasswordAsTypedAndNeverLogsThePassword) {
  fill("  demo@example.com\t", "  demo123456 ");
  submit();
  waitForFailure();
  // Must be fatal, because the next line reads the first element.
  ASSERT_EQ(loginRequests().size(), 1u);
  const json body = json::parse(loginRequests()[0].body);
  // The email loses its spaces and its tab, while the password keeps the two spaces in front and
  // the one behind.
  EXPECT_EQ(body, (json{{"email", "demo@example.com"}, {"password", "  demo123456 "}}));
  EXPECT_TRUE(logHas("[Auth] attempting login, account: demo@example.com"));
  // Searches for the password without its spaces, so a log line with either the raw or a trimmed
  // form would be caught.
  EXPECT_FALSE(logHas("demo123456")) << app::LogBuffer::instance().exportText();
  // The panel knows no password with spaces around it, and says so.
  EXPECT_TRUE(pumpUntil([&] { return toastShows("邮箱或密码错误"); }));
}

struct FailureCase {
  const char* name;
  std::function<void(demo_panel::DemoPanel&, app::PanelSession&)> arrange;
  std::string password;
  std::chrono::seconds waitOnClock;  // how long the manual clock moves on
  const char* key;                   // the toast's translation key, or
  const char* panelMessage;          // the panel's own words
  const char* logged;                // after "[Auth] login failed: "
};

// gtest calls this to describe a parameter; without it the struct would be shown as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* out) {
  *out << c.name;
}

void answerLoginWith(demo_panel::DemoPanel& panel, json body) {
  panel.options().cannedAnswers[kLoginPath] = std::move(body);
}

class LoginFailureTest : public LoginScreenTest,
                         public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LoginFailureTest, LeavesTheUserOnTheFormWithTheReason) {
  const FailureCase& c = GetParam();
  c.arrange(panel, services().panel());
  fill(demo_panel::kDemoEmail, c.password);
  submit();
  if (c.waitOnClock.count() > 0) {
    ASSERT_TRUE(pumpUntil([&] { return !loginRequests().empty(); })) << "the request never left";
    advance(c.waitOnClock);
  }
  ASSERT_TRUE(pumpUntil([&] { return !screen->busy(); })) << "the sign-in never ended";

  const std::string expected = c.key != nullptr ? tr(c.key) : c.panelMessage;
  EXPECT_TRUE(pumpUntil([&] { return toastShows(expected); })) << expected;
  EXPECT_EQ(toastCount(), 1u);
  EXPECT_TRUE(submitButton().get_sensitive());
  EXPECT_EQ(top<app::LoginScreen>(), screen);
  EXPECT_EQ(services().panel().tokens().held(), std::nullopt);
  EXPECT_TRUE(logHas(std::string("[Auth] login failed: ") + c.logged));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoginFailureTest,
    ::testing::Values(
        FailureCase{"wrongPassword", [](auto&, auto&) {}, "not-the-password", 0s, nullptr,
                    "邮箱或密码错误", ""},
        FailureCase{"timeout",
                    [](auto& p, auto&) { p.options().faults[kLoginPath] = {.neverAnswers = true}; },
                    "demo123456", 10s, "network.timeout", nullptr, ""},
        FailureCase{"unreachable",
                    [](auto&, auto& session) { session._setupApiClient("http://127.0.0.1:9", app::PanelSettings{}); },
                    "demo123456", 0s, "network.unreachable", nullptr, ""},
        FailureCase{"neitherKey",
                    [](auto& p, auto&) {
                      answerLoginWith(p, {{"data", {{"is_admin", 0}}}});
                    },
                    "demo123456", 0s, "auth.login_check_credentials", nullptr,
                    "服务端未返回有效的 auth_data"},
        // An empty auth_data is not a missing one: the token is not consulted.
        FailureCase{"emptyAuthData",
                    [](auto& p, auto&) {
                      answerLoginWith(p, {{"data", {{"auth_data", ""}, {"token", "t0k3n"}}}});
                    },
                    "demo123456", 0s, "auth.login_check_credentials", nullptr,
                    "服务端未返回有效的 auth_data"},
        FailureCase{"numericAuthData",
                    [](auto& p, auto&) {
                      answerLoginWith(p, {{"data", {{"auth_data", 12345}}}});
                    },
                    "demo123456", 0s, "auth.login_check_credentials", nullptr, ""},
        FailureCase{"dataNotAnObject",
                    [](auto& p, auto&) {
                      answerLoginWith(p, {{"data", "t0k3n"}});
                    },
                    "demo123456", 0s, "auth.login_check_credentials", nullptr, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginScreenTest, ASecondPressWhileSigningInSendsNothing) {
  panel.options().faults[kLoginPath] = {.neverAnswers = true};
  fill(demo_panel::kDemoEmail, demo_panel::kDemoPassword);
  submit();
  // The first request has to be held by the panel before the second press, or the test would not
  // be pressing during a sign-in.
  ASSERT_TRUE(pumpUntil([&] { return loginRequests().size() == 1; }));
  EXPECT_TRUE(screen->busy());
  EXPECT_FALSE(submitButton().get_sensitive()) << "the button shows its spinner";

  submit();
  // Enter in the password field is the second way to submit, and it does not pass through the
  // disabled button.
  passwordField().grab_focus();
  press(GDK_KEY_Return);
  pumpFor(200ms);
  EXPECT_EQ(loginRequests().size(), 1u);
  EXPECT_EQ(toastCount(), 0u);

  advance(10s);  // the held request times out
  ASSERT_TRUE(pumpUntil([&] { return !screen->busy(); }));
  // Checked again after the timeout, so a retry or a queued second press would be noticed.
  EXPECT_EQ(loginRequests().size(), 1u);
}

struct LeavingCase {
  const char* name;
  const char* password;
};

class LeavingTest : public LoginScreenTest, public ::testing::WithParamInterface<LeavingCase> {};

TEST_P(LeavingTest, AnAnswerAfterTheScreenIsGoneChangesNothingOnScreen) {
  panel.options().faults[kLoginPath] = {.delay = 300ms};
  fill(demo_panel::kDemoEmail, GetParam().password);
  submit();
  ASSERT_TRUE(pumpUntil([&] { return loginRequests().size() == 1; }));
  auto elsewhere = std::make_unique<app::Screen>();
  app::Screen* other = elsewhere.get();
  showPage(std::move(elsewhere));

  const bool signsIn = std::string(GetParam().password) == demo_panel::kDemoPassword;
  ASSERT_TRUE(pumpUntil([&] {
    return signsIn ? services().panel().tokens().held().has_value()
                   : logHas("[Auth] login failed: ");
  })) << "the answer never arrived";
  pumpFor(300ms);
  EXPECT_EQ(toastCount(), 0u);
  EXPECT_EQ(topScreen(), other);
  EXPECT_EQ(shell().navigator().depth(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, LeavingTest,
                         ::testing::Values(LeavingCase{"signedIn", "demo123456"},
                                           LeavingCase{"rejected", "not-the-password"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Chooses which credential the panel offers: auth_data beside the token, or the token with
// auth_data withheld.
struct SuccessCase {
  const char* name;
  bool panelWithholdsAuthData;
};

class SignInTest : public LoginScreenTest, public ::testing::WithParamInterface<SuccessCase> {};

TEST_P(SignInTest, StoresTheSessionAndReplacesItselfWithTheDashboard) {
  panel.options().loginWithoutAuthData = GetParam().panelWithholdsAuthData;
  fill(demo_panel::kDemoEmail, demo_panel::kDemoPassword);
  passwordField().grab_focus();
  press(GDK_KEY_Return);  // the keyboard's done action submits

  ASSERT_TRUE(pumpUntil([&] { return top<app::DashboardScreen>() != nullptr; }))
      << "never reached the dashboard";
  EXPECT_EQ(shell().navigator().depth(), 1u) << "the sign-in screen left the stack";
  const std::optional<std::string> stored = runToEnd(services().panel().getAuthToken());
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(panel.state().sessions.count(*stored), 1u) << "a session the panel issued";
  if (GetParam().panelWithholdsAuthData) {
    EXPECT_EQ(*stored, panel.demoAccount().token);
  } else {
    EXPECT_NE(*stored, panel.demoAccount().token) << "auth_data wins over token";
  }
  EXPECT_EQ(loginRequests().size(), 1u);
  EXPECT_EQ(toastCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, SignInTest,
                         ::testing::Values(SuccessCase{"authData", false},
                                           SuccessCase{"tokenWhenAuthDataIsNull", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LinkCase {
  const char* name;
  const char* linkKey;
  const char* titleKey;
};

class LinkTest : public LoginScreenTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkTest, OpensItsPageOverTheFormAndTheBackArrowReturns) {
  fill("typed@example.com", "");
  clickNamed(tr(GetParam().linkKey));
  ASSERT_TRUE(pumpUntil([&] { return topScreen() != screen; }));
  settle();
  EXPECT_EQ(shell().navigator().depth(), 2u) << "pushed over the form";
  const auto texts = shownTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), tr(GetParam().titleKey)), texts.end());

  clickNamed(app::tr("common.back"));
  ASSERT_TRUE(pumpUntil([&] { return topScreen() == screen; }));
  settle();
  EXPECT_EQ(shell().navigator().depth(), 1u);
  EXPECT_EQ(emailField().get_text(), "typed@example.com") << "the form kept what was typed";
  EXPECT_TRUE(panel.received().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkTest,
    ::testing::Values(LinkCase{"register", "auth.no_account_question", "auth.register_title"},
                      LinkCase{"forgotPassword", "auth.forgot_password_question",
                               "auth.reset_password"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace screen_test
