// The start-up sequence on a real view: which screen each outcome leads to,
// the retry, the window's close button and the platform's exit requests.
#include <gtest/gtest.h>

#include <csignal>

#include "app/components/shell/navigator.h"
#include "app/components/shell/shell.h"
#include "app/components/theme/theme.h"
#include "app/platform/localization.h"
#include "app/screens/auth/login_screen.h"
#include "app/screens/dash/dashboard_screen.h"
#include "app/screens/error_screen.h"
#include "app/screens/loading_screen.h"
#include "app/services/log/log_buffer.h"
#include "app/services/theme_prefs.h"
#include "tests/app/startup_harness.h"
#include "tests/support/loop.h"

namespace startup_test {
namespace {

using app::_AppScreenState;
using app::tr;
using testing_support::pumpUntil;

// What the real window set-up does on the stand-in, once per attempt.
const Journal kWindowSetUp = {
    "ensureInitialized",
    "waitUntilReadyToShow 400x647 centred \"Ondrix\" normal",
    "setSize 400x647",
    "center",
    "setMinimumSize 400x647",
    "setMaximumSize 400x647",
    "setMaximizable off",
    "setResizable off",
    "setPreventClose on",
    "show",
    "focus",
};

// What the app does with the window before anything else: a close request
// is its to answer from the first moment.
const Journal kCloseListener = {"addListener", "setPreventClose on"};

// Joins the parts in the order given, so an expected journal can share one prefix and add the
// steps of a single case.
Journal concat(std::initializer_list<Journal> parts) {
  Journal all;
  for (const Journal& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Searches for a substring, so an expected text need not repeat whatever else the logged line
// carries. The buffer is reached through a process-wide instance: tests clear it before start(),
// or a line logged by an earlier test could satisfy the check.
bool ringHas(const std::string& text) {
  for (const app::LogEntry& entry : app::LogBuffer::instance().entries()) {
    if (entry.message.find(text) != std::string::npos) return true;
  }
  return false;
}

bool contains(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

long countOf(const Journal& journal, const std::string& entry) {
  return std::count(journal.begin(), journal.end(), entry);
}

// One row sets what the scripted steps answer (`api`, `signedIn`) and what must follow from it.
// `panelSteps` holds just the tail of the journal, because the window set-up and engine steps come
// out the same in all three rows.
struct OutcomeCase {
  const char* name;
  std::optional<std::string> api;
  bool signedIn;
  _AppScreenState screen;
  Journal panelSteps;               // the journal after the engine steps
  std::vector<std::string> logged;  // lines the ring must hold
  std::string shownKey;             // a text the page shows (translation key)
};

void PrintTo(const OutcomeCase& c, std::ostream* out) {
  *out << c.name;
}

class StartupOutcomeTest : public StartupHarness,
                           public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(StartupOutcomeTest, EachOutcomeLeadsToItsScreen) {
  const OutcomeCase& c = GetParam();
  script.api = c.api;
  script.signedIn = c.signedIn;
  app::LogBuffer::instance().clear();
  start();
  waitForBootstrap();

  EXPECT_EQ(state().screen(), c.screen);
  const Journal bootstrapCalls = concat(
      {kCloseListener, kWindowSetUp, {"stopCore", "clearProxy", "ensureCore"}, c.panelSteps});
  Journal calls = journal;
  // Once shown, the dashboard's home tab makes calls of its own (its window
  // listener, the system proxy's state) after the bootstrap's.
  if (c.screen == _AppScreenState::auth && calls.size() > bootstrapCalls.size()) {
    calls.resize(bootstrapCalls.size());
  }
  EXPECT_EQ(calls, bootstrapCalls);
  for (const std::string& line : c.logged) EXPECT_TRUE(ringHas(line)) << line;
  EXPECT_TRUE(contains(shownTexts(), tr(c.shownKey))) << c.shownKey;
  switch (c.screen) {
    case _AppScreenState::error:
      EXPECT_NE(top<app::ErrorScreen>(), nullptr);
      EXPECT_EQ(state().errorMessage(), "app.server_unreachable");
      break;
    case _AppScreenState::unauth:
      EXPECT_NE(top<app::LoginScreen>(), nullptr);
      EXPECT_EQ(state().errorMessage(), std::nullopt);
      break;
    default:
      EXPECT_NE(top<app::DashboardScreen>(), nullptr);
      EXPECT_EQ(state().errorMessage(), std::nullopt);
  }
  EXPECT_EQ(app::Shell::of(*view).navigator().depth(), 1u) << "the outcome's page alone";
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, StartupOutcomeTest,
    ::testing::Values(OutcomeCase{"noPanel",
                                  std::nullopt,
                                  false,
                                  _AppScreenState::error,
                                  {"discoverApi"},
                                  {},
                                  "app.server_unreachable"},
                      OutcomeCase{"signedOut",
                                  "http://127.0.0.1:9",
                                  false,
                                  _AppScreenState::unauth,
                                  {"discoverApi", "checkLogin"},
                                  {"active API: http://127.0.0.1:9", "login status: false"},
                                  "auth.login_subtitle"},
                      OutcomeCase{"signedIn",
                                  "http://127.0.0.1:9",
                                  true,
                                  _AppScreenState::auth,
                                  {"discoverApi", "checkLogin"},
                                  {"active API: http://127.0.0.1:9", "login status: true"},
                                  "tab.home"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupHarness, LoadingScreenComesFirstAndFollowsTheSteps) {
  script.api = "http://127.0.0.1:9";
  holdDiscovery();
  std::vector<std::string> statuses;
  start();
  // Before the first frame: the loading screen, nothing run yet but the
  // close listener.
  ASSERT_NE(top<app::LoadingScreen>(), nullptr);
  EXPECT_EQ(top<app::LoadingScreen>()->statusText(), "");
  EXPECT_EQ(journal, kCloseListener);
  state().status().signal_changed().connect(
      [&statuses](const std::string& key) { statuses.push_back(key); });

  ASSERT_TRUE(pumpUntil([&] { return countOf(journal, "discoverApi") == 1; }));
  EXPECT_EQ(top<app::LoadingScreen>()->statusText(), tr("app.connecting_server"));
  EXPECT_TRUE(state().running());
  release();
  waitForBootstrap();
  EXPECT_EQ(statuses, (std::vector<std::string>{"app.initializing", "app.preparing_engine",
                                                "app.connecting_server", "app.verifying_account"}));
}

// The first attempt fails because `script.api` is empty. Changing the script between the attempts
// is enough, since discovery reads it through a pointer each time it runs.
TEST_F(StartupHarness, RetryAfterNoPanelRunsEveryStepAgainAndReachesSignIn) {
  start();
  waitForBootstrap();
  ASSERT_EQ(state().screen(), _AppScreenState::error);

  // The network is back.
  script.api = "http://127.0.0.1:9";
  // Keeps the second attempt on the loading screen until the checks after the click are done.
  holdDiscovery();
  std::vector<std::string> statuses;
  state().status().signal_changed().connect(
      [&statuses](const std::string& key) { statuses.push_back(key); });
  // Drops the first attempt's calls, so the final comparison covers the retry alone.
  journal.clear();
  Gtk::Button* retry = buttonNamed(*topScreen(), tr("common.retry"));
  ASSERT_NE(retry, nullptr);
  // clicked() emits the signal synchronously and the loop is not run before the next checks. The
  // retry must therefore show the loading screen, set the first status and clear the old error
  // within the click handler itself.
  retry->clicked();

  ASSERT_NE(top<app::LoadingScreen>(), nullptr);
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.front(), "app.initializing");
  EXPECT_EQ(state().errorMessage(), std::nullopt);
  release();
  waitForBootstrap();
  EXPECT_EQ(state().screen(), _AppScreenState::unauth);
  // The window is sized, centred and shown again; the close listener is not
  // registered a second time.
  EXPECT_EQ(journal,
            concat({kWindowSetUp,
                    {"stopCore", "clearProxy", "ensureCore", "discoverApi", "checkLogin"}}));
}

// Covers both ways a retry can arrive while one is running: a second click on the outgoing page
// and a direct call on the state. The counts are cumulative, as the journal is not cleared: one
// entry from the first attempt and one from the accepted retry.
TEST_F(StartupHarness, RetryWhileABootstrapRunsDoesNothing) {
  start();
  waitForBootstrap();
  ASSERT_EQ(state().screen(), _AppScreenState::error);
  holdDiscovery();
  Gtk::Button* retry = buttonNamed(*topScreen(), tr("common.retry"));
  ASSERT_NE(retry, nullptr);
  // A double click: the second lands on the error page sliding away.
  retry->clicked();
  retry->clicked();
  ASSERT_TRUE(pumpUntil([&] { return countOf(journal, "discoverApi") == 2; }));
  // Bypasses the button, so the guard is tested in the state and not just in the page.
  state()._retryBootstrap();
  // Absence can't be awaited, so the loop runs for a fixed time in which an unwanted third attempt
  // would reach the journal.
  testing_support::pumpFor(std::chrono::milliseconds(100));

  EXPECT_EQ(countOf(journal, "discoverApi"), 2);
  EXPECT_EQ(countOf(journal, "ensureInitialized"), 2);
  EXPECT_EQ(state().screen(), _AppScreenState::loading);
  EXPECT_NE(top<app::LoadingScreen>(), nullptr);
  release();
  waitForBootstrap();
  // The script still has no panel, so the accepted retry ends on the error page again.
  EXPECT_EQ(state().screen(), _AppScreenState::error);
}

// The scripted step raises "ensureCore failed", and the log line must carry that text after its
// own prefix. With a panel available, reaching the sign-in page proves that discovery and the
// sign-in check still ran.
TEST_F(StartupHarness, CoreUnpackFailureIsLoggedAndTheStartUpGoesOn) {
  script.ensureFails = true;
  script.api = "http://127.0.0.1:9";
  app::LogBuffer::instance().clear();
  start();
  waitForBootstrap();
  EXPECT_TRUE(ringHas("sing-box binary pre-import failed: ensureCore failed"));
  EXPECT_EQ(state().screen(), _AppScreenState::unauth);
}

// The co_return is never reached, but it makes this function a coroutine. Without it the exception
// would leave at the call itself instead of from within the task's body.
app::Task<void> failingWindowSetUp(std::string) {
  throw std::runtime_error("the window is gone");
  co_return;
}

// `screen` differs by row: after a failed window set-up the sequence goes on to sign-in, while a
// failed discovery ends on the error page.
struct FailureCase {
  const char* name;
  bool windowSetUpFails;
  bool discoveryFails;
  _AppScreenState screen;
  std::string logged;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
  *out << c.name;
}

class StartupFailureTest : public StartupHarness,
                           public ::testing::WithParamInterface<FailureCase> {};

// No step may leave the user in front of a spinner that turns forever.
TEST_P(StartupFailureTest, AStepThatRaisesNeverStrandsTheLoadingScreen) {
  const FailureCase& c = GetParam();
  script.api = "http://127.0.0.1:9";
  script.discoveryFails = c.discoveryFails;
  // Replaces the step only in this row; in the other one the real set-up runs against the
  // recording window.
  if (c.windowSetUpFails) {
    steps.setupWindow = &failingWindowSetUp;
  }
  app::LogBuffer::instance().clear();
  start();
  // Asks for a discoverApi entry as well, because a state that is not running may simply not have
  // begun. Both rows reach discovery, the failing one included, since the entry is written before
  // the exception is raised.
  ASSERT_TRUE(pumpUntil([&] { return !state().running() && countOf(journal, "discoverApi") > 0; }));
  EXPECT_EQ(state().screen(), c.screen);
  EXPECT_TRUE(ringHas(c.logged)) << c.logged;
}

INSTANTIATE_TEST_SUITE_P(
    Failures, StartupFailureTest,
    ::testing::Values(FailureCase{"windowSetUp", true, false, _AppScreenState::unauth,
                                  "[Startup] window set-up failed"},
                      FailureCase{"discovery", false, true, _AppScreenState::error,
                                  "[Startup] start-up failed: discovery broke"}),
    [](const auto& info) { return std::string(info.param.name); });

// The recorded steps go on past clearProxy to ensureCore and discoverApi. The error page at the
// end comes from the script having no panel, not from the proxy.
TEST_F(StartupHarness, FailingProxyClearIsIgnored) {
  proxy->clears = false;
  start();
  waitForBootstrap();
  EXPECT_EQ(stepsTaken(), (Journal{"stopCore", "clearProxy", "ensureCore", "discoverApi"}));
  EXPECT_EQ(state().screen(), _AppScreenState::error);
}

// Destroys the app while discovery is suspended, then lets that coroutine resume. The journal and
// script it uses belong to the fixture and so are still alive at that point.
TEST_F(StartupHarness, StateDisposedDuringTheBootstrapTouchesNothingAfterwards) {
  holdDiscovery();
  start();
  ASSERT_TRUE(pumpUntil([&] { return countOf(journal, "discoverApi") == 1; }));
  app_.reset();
  // Disposal has to unregister the close listener, and nothing may be recorded after that.
  EXPECT_EQ(journal.back(), "removeListener");
  // Set before the release so that discovery resumes with an address. A bootstrap that wrongly
  // carried on would then go to checkLogin and be caught by the count below.
  script.api = "http://127.0.0.1:9";
  release();
  testing_support::pumpFor(std::chrono::milliseconds(100));
  EXPECT_EQ(countOf(journal, "checkLogin"), 0);
}

// The journal is compared right after the press, without running the loop, so hiding and leaving
// the task bar must both happen in that order inside the close handler.
TEST_F(StartupHarness, CloseButtonHidesTheWindowAndDropsItFromTheTaskBar) {
  start();
  waitForBootstrap();
  ASSERT_TRUE(window->visible);
  journal.clear();
  window->pressCloseButton();
  EXPECT_EQ(journal, (Journal{"hide", "setSkipTaskbar on"}));
  EXPECT_FALSE(window->visible);
  EXPECT_TRUE(window->skipTaskbar);
  // The process and the core run on: nothing stops, nothing quits.
  testing_support::pumpFor(std::chrono::milliseconds(100));
  EXPECT_EQ(journal.size(), 2u);
}

// The moments of start-up a close request can come at.
enum class CloseMoment { beforeFirstFrame, duringWindowSetUp, whileConnecting, afterStartUp };

struct CloseCase {
  const char* name;
  CloseMoment moment;
};

void PrintTo(const CloseCase& c, std::ostream* out) {
  *out << c.name;
}

class CloseDuringStartUpTest : public StartupHarness, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseDuringStartUpTest, HidesTheWindowAndItStaysHidden) {
  script.api = "http://127.0.0.1:9";
  holdDiscovery();
  start();
  switch (GetParam().moment) {
    case CloseMoment::beforeFirstFrame:
      break;
    case CloseMoment::duringWindowSetUp:
      // Asked to wait until it may show; the answer comes from the loop.
      ASSERT_TRUE(pumpUntil([&] { return countOf(journal, "ensureInitialized") == 1; }));
      break;
    case CloseMoment::whileConnecting:
      ASSERT_TRUE(pumpUntil([&] { return countOf(journal, "discoverApi") == 1; }));
      break;
    case CloseMoment::afterStartUp:
      release();
      waitForBootstrap();
      break;
  }
  window->visible = true;  // as the host shows it with the first frame
  window->pressCloseButton();
  EXPECT_FALSE(window->visible) << "the close request went unheard";
  EXPECT_EQ(countOf(journal, "hide"), 1);

  if (script.holdDiscovery) release();
  waitForBootstrap();
  EXPECT_FALSE(window->visible) << "the start-up showed the closed window again";
  EXPECT_TRUE(window->skipTaskbar);
}

INSTANTIATE_TEST_SUITE_P(Moments, CloseDuringStartUpTest,
                         ::testing::Values(CloseCase{"beforeFirstFrame", CloseMoment::beforeFirstFrame},
                                           CloseCase{"duringWindowSetUp", CloseMoment::duringWindowSetUp},
                                           CloseCase{"whileConnecting", CloseMoment::whileConnecting},
                                           CloseCase{"afterStartUp", CloseMoment::afterStartUp}),
                         [](const auto& info) { return std::string(info.param.name); });

// With no panel scripted, the start-up ends on the error page, which holds this button. The lone
// "quit" shows that neither clearProxy nor stopCore is called, unlike on the exit requests tested
// further down.
TEST_F(StartupHarness, CloseAppQuitsAtOnceWithoutCleanUp) {
  start();
  waitForBootstrap();
  journal.clear();
  Gtk::Button* close = buttonNamed(*topScreen(), tr("error_page.close_app"));
  ASSERT_NE(close, nullptr);
  close->clicked();
  EXPECT_EQ(journal, (Journal{"quit"}));
}

// Compares the address of the top page, so a rebuilt page of the same type would fail. The
// unchanged journal length shows that no step ran again.
TEST_F(StartupHarness, ThemeChangeKeepsTheScreenWithoutRestartingTheStartUp) {
  start();
  waitForBootstrap();
  app::Screen* shown = topScreen();
  const std::size_t calls = journal.size();
  app::ThemePrefs::themeNotifier().set(app::ThemeMode::Dark);
  clock_.advance(std::chrono::milliseconds(250));
  EXPECT_EQ(app::Theme::instance().brightness(), app::Brightness::Dark);
  EXPECT_EQ(topScreen(), shown);
  EXPECT_EQ(journal.size(), calls);
  // The notifier is shared by the whole process, so the light mode is put back for whatever test
  // runs next.
  app::ThemePrefs::themeNotifier().set(app::ThemeMode::Light);
}

// `proxyClearFails` makes the recording proxy refuse the clean-up, which must not keep the core
// from being stopped or the application from quitting.
struct ExitCase {
  const char* name;
  int signal;
  bool proxyClearFails;
};

void PrintTo(const ExitCase& c, std::ostream* out) {
  *out << c.name;
}

class ExitRequestTest : public StartupHarness, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitRequestTest, CleansUpOnceThenQuits) {
  start();
  waitForBootstrap();
  // Set after the bootstrap, so it affects the clean-up and not the clearing done during start-up.
  proxy->clears = !GetParam().proxyClearFails;
  journal.clear();
  // A second request while the first is being handled changes nothing.
  std::raise(GetParam().signal);
  // raise() returns only after the signal handler has run, so both requests are in before the loop
  // gets a chance to start the clean-up.
  std::raise(GetParam().signal);
  ASSERT_TRUE(pumpUntil([&] { return countOf(journal, "quit") > 0; }));
  // Leaves time for a second clean-up to show up; the exact list below would then hold repeated
  // entries.
  testing_support::pumpFor(std::chrono::milliseconds(100));
  // The window disappears first, and the proxy is cleared before the core is stopped. The row with
  // the failing proxy expects the same four entries.
  EXPECT_EQ(journal, (Journal{"hide", "clearProxy", "stopCore", "quit"}));
}

INSTANTIATE_TEST_SUITE_P(Requests, ExitRequestTest,
                         ::testing::Values(ExitCase{"sigterm", SIGTERM, false},
                                           ExitCase{"sigint", SIGINT, false},
                                           ExitCase{"proxyClearFails", SIGTERM, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace startup_test
