// The connection engine on its own, against the demo panel and the stand-in
// core: it connects after sign-in, reloads the core only when the servers
// changed, restores the saved node or gives it up, switches the enhanced
// mode one press at a time and says why a switch failed, and lets go of the
// authorisation prompt when its owner goes away.
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <fstream>

#include "app/platform/localization.h"
#include "app/platform/preferences.h"
#include "app/services/native_plugins.h"
#include "app/services/singbox/singbox_clash_api.h"
#include "app/services/singbox/singbox_service.h"
#include "embedding/plugins.h"
#include "app/services/singbox/singbox_config_builder.h"
#include "tests/services/connection/connection_fixture.h"
#include "tests/support/loop.h"
#include "tests/support/run_task.h"

namespace {

using namespace std::chrono_literals;
using app::Preferences;
using app::tr;
using testing_support::runToEnd;

const std::string kAuto = "自动选择（推荐）";
const std::string kJapan = "🇯🇵 日本 02";

class ConnectionTest : public test_services::ConnectionFixture {
 protected:
  std::optional<std::string> coreSelection() {
    return runToEnd(core().clashApi().fetchGroupNow(std::string(app::kSelectorTag)));
  }
};

TEST_F(ConnectionTest, SignInStartsTheCoreAndAChosenNodeReachesIt) {
  ASSERT_TRUE(startUntilSelectorReady());
  EXPECT_TRUE(core().isRunning());
  const auto& members = engine().groupMembers();
  ASSERT_FALSE(members.empty());
  EXPECT_EQ(members.front(), kAuto) << "the core's order: the automatic group first";
  EXPECT_NE(std::find(members.begin(), members.end(), kJapan), members.end());
  EXPECT_TRUE(std::any_of(engine().latencies().begin(), engine().latencies().end(),
                          [](const auto& entry) { return entry.second.has_value(); }))
      << "the delay tests answer through the panel's /generate_204";
  EXPECT_EQ(engine().selectedNode(), kAuto);
  EXPECT_EQ(engine().groupNows().count(kAuto), 1u) << "the automatic group's current member";
  EXPECT_TRUE(Preferences::instance().getStringList("cached_node_tags").has_value());

  // A speed-test answer tells the views of that node only.
  std::vector<std::vector<std::string>> told;
  sigc::connection listening = engine().signal_latencies().connect([&](const auto& tags) { told.push_back(tags); });
  const auto latency = runToEnd(engine().testLatency(kJapan));
  listening.disconnect();
  EXPECT_TRUE(latency.has_value());
  for (const auto& tags : told) EXPECT_EQ(tags, std::vector<std::string>{kJapan});
  EXPECT_EQ(engine().latencies().at(kJapan), latency);

  finish(engine().selectNode(kJapan));
  EXPECT_EQ(coreSelection(), kJapan);
  EXPECT_EQ(engine().selectedNode(), kJapan);
  EXPECT_EQ(Preferences::instance().getString("selected_node"), kJapan);

  finish(engine().setMode("global"));
  const auto configuration = runToEnd(core().clashApi().fetchClashConfig());
  ASSERT_TRUE(configuration.has_value());
  EXPECT_EQ(configuration->value("mode", ""), "global");
  EXPECT_EQ(Preferences::instance().getString("clash_mode"), "global") << "kept for the next start";
}

TEST_F(ConnectionTest, RefreshReloadsTheCoreOnlyWhenTheServersChanged) {
  ASSERT_TRUE(startUntilSelectorReady());
  const auto key = engine().appliedNodesKey();
  ASSERT_TRUE(key.has_value());

  // The same servers in another order: same key, nothing sent to the core.
  std::reverse(panel.state().nodes.begin(), panel.state().nodes.end());
  finish(engine().refreshSubscription());
  EXPECT_EQ(engine().appliedNodesKey(), key);
  EXPECT_EQ(logLinesWith("SIGHUP sent"), 0u);

  // One port changed: the running core is hot-reloaded with the new list.
  panel.state().nodes.front().port += 100;
  finish(engine().refreshSubscription());
  EXPECT_NE(engine().appliedNodesKey(), key);
  EXPECT_EQ(logLinesWith("SIGHUP sent"), 1u);
  EXPECT_TRUE(core().isRunning());

  // The silent update check ran after the first load only.
  runFor(3s);
  EXPECT_EQ(std::count_if(panel.received().begin(), panel.received().end(),
                          [](const auto& r) { return r.path == "client/app/getVersion"; }),
            1);
}

struct SavedNodeCase {
  const char* name;
  std::string saved;
  bool delayTestsAnswer;
  std::string expectedSelection;
  bool preferenceKept;
};

void PrintTo(const SavedNodeCase& row, std::ostream* out) {
  *out << row.name;
}

class SavedNodeTest : public ConnectionTest, public ::testing::WithParamInterface<SavedNodeCase> {};

TEST_P(SavedNodeTest, IsRestoredOnlyWhileItAnswers) {
  const SavedNodeCase& row = GetParam();
  Preferences::instance().setString("selected_node", row.saved);
  if (!row.delayTestsAnswer) panel.options().faults["generate_204"] = {.neverAnswers = true};
  engine().start();
  EXPECT_EQ(engine().selectedNode(), row.saved) << "known from the preference at once";
  ASSERT_TRUE(runUntil([&] { return !engine().groupMembers().empty(); }));
  EXPECT_EQ(engine().selectedNode(), row.expectedSelection);
  EXPECT_EQ(coreSelection(), row.expectedSelection);
  EXPECT_EQ(Preferences::instance().getString("selected_node").has_value(), row.preferenceKept);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SavedNodeTest,
    ::testing::Values(SavedNodeCase{"answering", kJapan, true, kJapan, true},
                      SavedNodeCase{"silent", kJapan, false, kAuto, false},
                      // No longer in the subscription: left alone, and kept.
                      SavedNodeCase{"gone", "🇫🇷 法国 09", true, kAuto, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnectionTest, ASecondEnhancedModeSwitchWhileTheFirstRunsIsIgnored) {
  fakePkexec("sleep 0.5\nexit 0");  // the prompt takes a moment, as a person would
  ASSERT_TRUE(startUntilSelectorReady());
  int told = 0;
  sigc::connection listening = engine().signal_connection().connect([&] { ++told; });
  app::Task<void> first = engine().toggleTun();
  EXPECT_TRUE(engine().tunEnabled()) << "the switch shows the new state at once";
  EXPECT_GT(told, 0);
  EXPECT_TRUE(engine().tunSwitching());
  app::Task<void> second = engine().toggleTun();
  EXPECT_TRUE(second.done()) << "ignored at once";
  EXPECT_TRUE(engine().tunEnabled());
  finish(std::move(first));
  listening.disconnect();

  EXPECT_FALSE(engine().tunSwitching());
  EXPECT_TRUE(engine().tunEnabled());
  EXPECT_TRUE(core().isRunning());
  EXPECT_EQ(logLinesWith("connectWithNodes: "), 2u) << "one start at sign-in, one for the switch";
}

struct TunFailureCase {
  const char* name;
  std::string pkexec;
  const char* coreFailure;  // the restarted core's error line, or none
  const char* messageKey;   // with coreFailure as its argument when there is one
  bool coreRunsAfter;
};

void PrintTo(const TunFailureCase& row, std::ostream* out) {
  *out << row.name;
}

class TunFailureTest : public ConnectionTest, public ::testing::WithParamInterface<TunFailureCase> {};

TEST_P(TunFailureTest, FlipsBackAndSaysWhy) {
  const TunFailureCase& row = GetParam();
  ASSERT_TRUE(startUntilSelectorReady());
  fakePkexec(row.pkexec);
  if (row.coreFailure) g_setenv("STANDIN_CORE_FAIL", row.coreFailure, TRUE);
  std::vector<std::string> failures;
  sigc::connection listening = engine().signal_failure().connect([&](const std::string& text) { failures.push_back(text); });

  app::Task<void> switching = engine().toggleTun();
  EXPECT_TRUE(engine().tunEnabled());
  finish(std::move(switching));
  listening.disconnect();
  EXPECT_FALSE(engine().tunEnabled()) << "the switch flips back";
  const std::string message = row.coreFailure ? tr(row.messageKey, row.coreFailure) : tr(row.messageKey);
  EXPECT_EQ(failures, std::vector<std::string>{message});
  EXPECT_EQ(core().isRunning(), row.coreRunsAfter);
  EXPECT_TRUE(engine().coreRunning());
  EXPECT_FALSE(engine().tunSwitching());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TunFailureTest,
    ::testing::Values(
        // Dismissed prompt: the core was never stopped.
        TunFailureCase{"prompt_dismissed",
                       "sleep 0.3; echo 'Error executing command as another user: Request dismissed' >&2; exit 126",
                       nullptr, "home.admin_required", true},
        // The core does not come back in TUN mode: its own words.
        TunFailureCase{"core_fails", "sleep 0.3; exit 0", "FATAL[0000] start service: open tun: operation not permitted",
                       "singbox.start_failed_detail", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnectionTest, TheEngineGoingAwayWhileThePromptIsOpenClosesThePrompt) {
  const std::string pidFile = std::string(g_get_tmp_dir()) + "/connection-prompt-" + std::to_string(getpid());
  g_unlink(pidFile.c_str());
  // The prompt stays open until someone answers it.
  fakePkexec("echo $$ > '" + pidFile + "'\nexec sleep 60");
  ASSERT_TRUE(startUntilSelectorReady());
  app::Task<void> switching = engine().toggleTun();
  ASSERT_TRUE(runUntil([&] { return g_file_test(pidFile.c_str(), G_FILE_TEST_EXISTS); }));
  testing_support::pumpFor(100ms);
  std::string pid;
  std::ifstream(pidFile) >> pid;
  ASSERT_FALSE(pid.empty());

  // Sign-out or exit: the engine and the core service go while it waits.
  finish(core().stop());
  services_.reset();
  ASSERT_TRUE(runUntil([&] { return switching.done(); })) << "the wait ended with its owner";
  EXPECT_TRUE(runUntil([&] { return kill(std::stoi(pid), 0) != 0; })) << "the prompt was closed";
  g_unlink(pidFile.c_str());
}

struct FirstLoadCase {
  const char* name;
  demo_panel::Fault fault;
  const char* panelMessage;  // shown as the panel sent it
  const char* key;           // else this translation
};

void PrintTo(const FirstLoadCase& row, std::ostream* out) {
  *out << row.name;
}

class FirstLoadTest : public ConnectionTest, public ::testing::WithParamInterface<FirstLoadCase> {};

TEST_P(FirstLoadTest, AFailedFirstLoadSaysWhyAndARetryRecovers) {
  panel.options().faults["user/getSubscribe"] = GetParam().fault;
  engine().start();
  ASSERT_TRUE(runUntil([&] { return !engine().loading(); }));
  const auto& row = GetParam();
  EXPECT_EQ(engine().error(), row.panelMessage ? std::string(row.panelMessage) : tr(row.key));
  EXPECT_FALSE(engine().subscription().has_value());
  EXPECT_FALSE(core().isRunning());

  panel.options().faults.clear();
  finish(engine().refreshSubscription());
  EXPECT_TRUE(engine().subscription().has_value());
  EXPECT_FALSE(engine().error().has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstLoadTest,
    ::testing::Values(FirstLoadCase{"panel_message", {.status = 500, .message = "面板维护中"}, "面板维护中", nullptr},
                      FirstLoadCase{"not_json", {.malformed = true}, nullptr, "singbox.parse_failed"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Answers at once and keeps what it was asked, as "set <host>:<port>" or "clear".
class JournalProxy final : public embedding::SystemProxy {
 public:
  void setProxy(const std::string& host, int port, Done done) override {
    calls.push_back("set " + host + ":" + std::to_string(port));
    done(true);
  }
  void clearProxy(Done done) override {
    calls.push_back("clear");
    done(true);
  }
  std::vector<std::string> calls;
};

struct CoreDeathCase {
  const char* name;
  const char* restartFailure;  // the new core's error line, or none: it starts
};

void PrintTo(const CoreDeathCase& row, std::ostream* out) {
  *out << row.name;
}

class CoreDeathTest : public ConnectionTest, public ::testing::WithParamInterface<CoreDeathCase> {
 protected:
  void SetUp() override {
    ConnectionTest::SetUp();
    if (IsSkipped()) return;
    embedding::PluginRegistry registry;
    registry.registerPlugin(embedding::kSystemProxyKey, proxy_);
    app::NativePlugins::use(registry);
  }
  void TearDown() override {
    ConnectionTest::TearDown();
    app::NativePlugins::use(embedding::PluginRegistry());
  }
  std::shared_ptr<JournalProxy> proxy_ = std::make_shared<JournalProxy>();
};

// The core killed under a switched-on proxy: the desktop gets the user's
// settings back before anything else, one restart follows on the same ports,
// and the switches never show the proxy on while no core listens.
TEST_P(CoreDeathTest, RestoresTheDesktopRestartsOnceAndSaysWhatHappened) {
  const CoreDeathCase& row = GetParam();
  ASSERT_TRUE(startUntilSelectorReady());
  proxy_->calls.clear();  // the start-up's repair
  finish(engine().toggleSystemProxy());
  ASSERT_TRUE(engine().systemProxy());
  const std::string pointed = "set 127.0.0.1:" + std::to_string(core().inboundPort());
  ASSERT_EQ(proxy_->calls, std::vector<std::string>{pointed});
  const std::string clashApi = core().clashApiAddress();

  std::vector<std::string> notices, failures, lies;
  sigc::connection n = engine().signal_notice().connect([&](const std::string& t) { notices.push_back(t); });
  sigc::connection f = engine().signal_failure().connect([&](const std::string& t) { failures.push_back(t); });
  sigc::connection c = engine().signal_connection().connect([&] {
    if (engine().systemProxy() && !core().isRunning()) lies.push_back("proxy on, no core");
    if (engine().coreRunning() && !core().isRunning()) lies.push_back("core shown running, none runs");
  });
  if (row.restartFailure) g_setenv("STANDIN_CORE_FAIL", row.restartFailure, TRUE);
  const int pid = core().state().currentProcess->pid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  ASSERT_TRUE(runUntil([&] { return !notices.empty() || !failures.empty(); }));
  n.disconnect();
  f.disconnect();
  c.disconnect();
  EXPECT_EQ(lies, std::vector<std::string>{});

  if (row.restartFailure) {
    EXPECT_EQ(failures, std::vector<std::string>{tr("home.core_restart_failed", row.restartFailure)});
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(proxy_->calls, (std::vector<std::string>{pointed, "clear"}));
    EXPECT_FALSE(engine().systemProxy());
    EXPECT_FALSE(engine().coreRunning());
    EXPECT_FALSE(core().isRunning());
  } else {
    EXPECT_EQ(notices, std::vector<std::string>{tr("home.core_restarted")});
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(proxy_->calls, (std::vector<std::string>{pointed, "clear", pointed})) << "the same port";
    EXPECT_EQ(core().clashApiAddress(), clashApi);
    EXPECT_TRUE(engine().systemProxy());
    EXPECT_TRUE(engine().coreRunning());
    EXPECT_TRUE(core().isRunning());
    EXPECT_NE(core().state().currentProcess->pid(), pid);
    EXPECT_TRUE(runToEnd(core().clashApi().fetchClashConfig()).has_value()) << "the new core answers";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CoreDeathTest,
                         ::testing::Values(CoreDeathCase{"restarts", nullptr},
                                           CoreDeathCase{"cannot_restart",
                                                         "FATAL[0000] start service: listen tcp: address in use"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Stopping is no death: nothing is restarted and nothing is said.
TEST_F(CoreDeathTest, AStopIsNotTakenForADeath) {
  ASSERT_TRUE(startUntilSelectorReady());
  std::vector<std::string> said;
  sigc::connection n = engine().signal_notice().connect([&](const std::string& t) { said.push_back(t); });
  sigc::connection f = engine().signal_failure().connect([&](const std::string& t) { said.push_back(t); });
  finish(core().stop());
  runFor(3s);
  n.disconnect();
  f.disconnect();
  EXPECT_TRUE(said.empty());
  EXPECT_FALSE(core().isRunning());
  EXPECT_EQ(logLinesWith("restarted with fixed ports"), 0u);
}

}  // namespace
