// The core service against the stand-in core: ports, the start check and its
// cache retry, the plain file's short life, reload, restart, stop and the
// orphan sweep, the TUN permission prompt.
#include "app/services/singbox/singbox_service.h"

#include <gio/gio.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/platform/command.h"
#include "app/platform/file_io.h"
#include "app/platform/localization.h"
#include "app/platform/paths.h"
#include "app/runtime/app_error.h"
#include "app/services/crypto_helper.h"
#include "app/services/http/http_client.h"
#include "app/services/native_plugins.h"
#include "app/services/singbox/singbox_binary.h"
#include "app/services/singbox/singbox_config_builder.h"
#include "app/services/singbox/singbox_state.h"
#include "tests/services/connection/demo_session.h"
#include "tests/services/log/log_capture.h"
#include "tests/services/singbox/standin_clash_core.h"
#include "tests/services/panel/ring_lines.h"
#include "tests/support/loop.h"
#include "tests/support/loopback_server.h"
#include "tests/support/manual_clock.h"
#include "tests/support/run_task.h"
#include "tests/support/task_result.h"

namespace app {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test_services::ringLinesWith;
using testing_support::pumpFor;
using testing_support::pumpUntil;
using testing_support::runToEnd;

NodeRecord trojanNode(const std::string& name, int port) {
  return NodeRecord::fromJson(
      {{"protocol", "trojan"},
       {"name", name},
       {"address", "127.0.0.1"},
       {"port", port},
       {"rawConfig", {{"password", "pw"}, {"sni", "example.org"}, {"type", "tcp"}}}});
}

const SharedNodeList kNodes = std::make_shared<const NodeList>(
    NodeList{trojanNode("香港 01", 20001), trojanNode("Tokyo", 20002)});

std::string inSupport(const std::string& name) {
  return supportDirectory() + "/" + name;
}

// A listening socket on 127.0.0.1:port for the test's lifetime; none when the
// port is busy already (which holds it just as well).
class PortHolder {
 public:
  explicit PortHolder(int port) {
    socket_ = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr);
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    GSocketAddress* address = g_inet_socket_address_new(loopback, static_cast<guint16>(port));
    // Reuse allowed: a connection of an earlier test lingering in TIME_WAIT
    // must not keep the holder from really listening.
    EXPECT_TRUE(g_socket_bind(socket_, address, TRUE, nullptr)) << "port " << port;
    EXPECT_TRUE(g_socket_listen(socket_, nullptr)) << "port " << port;
    g_object_unref(address);
    g_object_unref(loopback);
  }
  ~PortHolder() {
    g_socket_close(socket_, nullptr);
    g_object_unref(socket_);
  }
  PortHolder(const PortHolder&) = delete;
  PortHolder& operator=(const PortHolder&) = delete;

 private:
  GSocket* socket_ = nullptr;
};

// The selector's members as the running core reports them.
std::vector<std::string> selectorMembers(const SingboxService& service_) {
  HttpClientOptions options;
  options.connectTimeout = 3s;
  options.receiveTimeout = 3s;
  options.headers = {{"Authorization", "Bearer " + service_.clashApiSecret()}};
  HttpClient client(std::move(options));
  const HttpResponse response = runToEnd(client.get(
      "http://" + service_.clashApiAddress() + "/group/%E8%8A%82%E7%82%B9%E9%80%89%E6%8B%A9"));
  std::vector<std::string> members;
  for (const json& member : response.json.value_or(json()).value("all", json::array())) {
    members.push_back(member.get<std::string>());
  }
  return members;
}

class SingboxServiceTest : public test_services::CoreServiceTest {
 protected:
  void SetUp() override {
    LogCapture::SetUp();
    runToEnd(service_.stop());
    for (const char* name : {"config.json", "config.json.tmp", "cache.db"}) g_unlink(inSupport(name).c_str());
    test_services::installStandinCore();
  }
  void TearDown() override {
    runToEnd(service_.stop());
    for (const char* variable : kSwitches) g_unsetenv(variable);
    LogCapture::TearDown();
  }

  std::string startFailure() {
    try {
      runToEnd(service_.connectWithNodes(kNodes, false));
    } catch (const AppError& error) {
      return error.what();
    }
    return "";
  }

  // TearDown clears exactly these names. A new switch has to be added here, or it stays set for
  // the tests that follow.
  static constexpr const char* kSwitches[] = {"STANDIN_CORE_FAIL", "STANDIN_CORE_IGNORE_SIGINT",
                                              "STANDIN_CORE_EXIT_AFTER"};
};

TEST_F(SingboxServiceTest, PortsSkipThoseTakenAndTheCoreAnswersOnThem) {
  PortHolder first(12450);
  PortHolder second(12451);
  runToEnd(service_.connectWithNodes(kNodes, false));
  EXPECT_TRUE(service_.isRunning());
  EXPECT_EQ(service_.inboundPort(), 12452);
  EXPECT_EQ(service_.clashApiAddress(), "127.0.0.1:" + std::to_string(service_.clashApiPort()));
  EXPECT_FALSE(service_.clashApiSecret().empty());
  EXPECT_EQ(selectorMembers(service_), (std::vector<std::string>{"自动选择（推荐）", "香港优选", "香港 01", "Tokyo"}));
}

TEST_F(SingboxServiceTest, TrafficFlowsThroughTheMixedInboundAndRuleSetsRefreshThroughIt) {
  testing_support::LoopbackServer site;
  site.route("/page", testing_support::ServedReply{.contentType = "text/plain", .body = "through the core"});
  site.route("/SagerNet/sing-geoip/rule-set/geoip-cn.srs",
             testing_support::ServedReply{.contentType = "application/octet-stream", .body = "fresh geoip"});
  runToEnd(service_.connectWithNodes(kNodes, false));

  HttpClientOptions options;
  options.proxyUrl = "http://127.0.0.1:" + std::to_string(service_.inboundPort());
  options.responseType = ResponseType::text;
  HttpClient viaCore(std::move(options));
  EXPECT_EQ(runToEnd(viaCore.get(site.url("/page"))).text, "through the core");

  // geosite answers 404 here: that file keeps what it had.
  runToEnd(SingboxBinary::updateRuleSetsViaProxy(service_.inboundPort(), site.url()));
  EXPECT_EQ(runToEnd(readWholeFile(inSupport("geoip-cn.srs"))), "fresh geoip");
  EXPECT_EQ(runToEnd(readWholeFile(inSupport("geosite-cn.srs"))), "rule set");
  EXPECT_EQ(ringLinesWith("[SingboxBinary] updated rule-set: geoip-cn.srs (11 bytes)").size(), 1u);
}

// The app may close while a start is under way: the start ends with an
// error, wherever it was, and touches nothing of the service that went.
TEST_F(SingboxServiceTest, AServiceGoneDuringAStartEndsItWithAnError) {
  NodeList many;
  for (int i = 0; i < 400; ++i) many.push_back(trojanNode("节点 " + std::to_string(i), 20000 + i));
  const SharedNodeList nodes = std::make_shared<const NodeList>(std::move(many));
  for (int steps : {0, 1, 2, 3, 5, 8, 13, 21, 34}) {
    SCOPED_TRACE(steps);
    auto service = std::make_unique<SingboxService>(Preferences::instance(), SecretStore::instance());
    Task<void> start = service->connectWithNodes(nodes, false);
    for (int i = 0; i < steps && !start.done(); ++i) g_main_context_iteration(nullptr, FALSE);
    const bool endedFirst = start.done();
    service.reset();
    ASSERT_TRUE(testing_support::pumpUntil([&] { return start.done(); }));
    if (!endedFirst) EXPECT_THROW(testing_support::resultOf(start), AppError);
  }
}

TEST_F(SingboxServiceTest, FreePortSearchGivesUpAfterTwentyAndReturnsTheStart) {
  std::vector<std::unique_ptr<PortHolder>> held;
  // Holds 13440 to 13459, the twenty candidates of a search that begins at 13440. With none free
  // the search returns 13440 itself, so its result alone does not prove that a port is free.
  for (int port = 13440; port < 13460; ++port) held.push_back(std::make_unique<PortHolder>(port));
  EXPECT_EQ(SingboxService::_findFreePort(13440), 13440);
  // Destroying the last holder closes its socket and frees 13459, the twentieth candidate. Finding
  // it shows that the search really reaches the end of its range.
  held.pop_back();
  EXPECT_EQ(SingboxService::_findFreePort(13440), 13459);
}

// With ten ports from the Clash API's start in use, its search reaches the
// inbound's range: the port the inbound was given is not handed out twice.
TEST_F(SingboxServiceTest, ClashApiPortSearchPassesOverTheInboundPort) {
  std::vector<std::unique_ptr<PortHolder>> held;
  for (int port = 13440; port < 13450; ++port) held.push_back(std::make_unique<PortHolder>(port));
  const int inbound = SingboxService::_findFreePort(13450);
  const int clash = SingboxService::_findFreePort(13440, inbound);
  EXPECT_NE(clash, inbound);
  EXPECT_GE(clash, 13450);
}

TEST_F(SingboxServiceTest, ConfigurationIsEncryptedOnDiskAndThePlainCopyIsPrivateAndShortLived) {
  runToEnd(service_.connectWithNodes(kNodes, false));
  const std::string plain = inSupport("config.json.tmp");
  struct stat info {};
  ASSERT_EQ(g_stat(plain.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  const std::string sealed = runToEnd(readWholeFile(SingboxBinary::configPath()));
  EXPECT_EQ(sealed.find("节点选择"), std::string::npos);
  EXPECT_EQ(sealed.find("Tokyo"), std::string::npos);
  const std::string opened = CryptoHelper::decrypt(sealed, runToEnd(service_._getConfigKey()));
  EXPECT_EQ(opened, runToEnd(readWholeFile(plain)));

  // The start check took a second; the copy goes three seconds after the write.
  EXPECT_TRUE(pumpUntil([&] { return !fileExists(plain); }, 3s));
}

TEST_F(SingboxServiceTest, OnlyTheNewestStartsCleanUpRemovesThePlainFile) {
  const std::string plain = inSupport("config.json.tmp");
  runToEnd(service_.connectWithNodes(kNodes, false));
  runToEnd(service_.stop());
  runToEnd(service_.connectWithNodes(kNodes, false));
  const auto secondWrite = std::chrono::steady_clock::now() - 1s;  // before its start check
  // The first start's clean-up is due now, but the second start owns the file.
  pumpFor(1500ms);
  EXPECT_TRUE(fileExists(plain));
  EXPECT_TRUE(pumpUntil([&] { return !fileExists(plain); }, 3s));
  EXPECT_GE(std::chrono::steady_clock::now() - secondWrite, 2900ms);
}

TEST_F(SingboxServiceTest, AFailedReloadLeavesNoPlainConfigurationBehind) {
  const std::string plain = inSupport("config.json.tmp");
  runToEnd(service_.connectWithNodes(kNodes, false));
  ASSERT_TRUE(pumpUntil([&] { return !fileExists(plain); }, 4s));
  // The core dies; a reload then writes the file and fails.
  service_.state().currentProcess->sendSignal(SIGKILL);
  ASSERT_TRUE(pumpUntil([this] { return !service_.isRunning(); }, 3s));
  EXPECT_THROW(runToEnd(service_.reloadWithNodes(kNodes, false)), AppError);
  EXPECT_TRUE(fileExists(plain)) << "written for the reload";
  EXPECT_TRUE(pumpUntil([&] { return !fileExists(plain); }, 4s)) << "gone with the failure";
}

// The plain copy holds every node's credentials: a start that fails removes
// it at once, and even its timed clean-up is due within three seconds.
TEST_F(SingboxServiceTest, AFailedLaunchLeavesNoPlainConfigurationBehind) {
  testing_support::ManualClock clock;
  const std::string plain = inSupport("config.json.tmp");
  g_setenv("STANDIN_CORE_FAIL", "FATAL[0000] start service: bind: address already in use\n", TRUE);
  Task<void> starting = service_.connectWithNodes(kNodes, false);
  ASSERT_TRUE(pumpUntil([&] { return fileExists(plain) || starting.done(); }, 5s));
  EXPECT_TRUE(fileExists(plain)) << "written for the launch";
  clock.advance(1s);  // the start check
  ASSERT_TRUE(pumpUntil([&] { return starting.done(); }, 5s));
  EXPECT_THROW(testing_support::resultOf(starting), AppError);
  EXPECT_FALSE(fileExists(plain));
  clock.advance(2s);
  pumpFor(50ms);
  EXPECT_FALSE(fileExists(plain));
}

// Quitting soon after a start ends the program before the timed clean-up;
// the start-up stop finds what a killed run left.
TEST_F(SingboxServiceTest, StoppingRemovesThePlainConfigurationAtOnce) {
  const std::string plain = inSupport("config.json.tmp");
  runToEnd(service_.connectWithNodes(kNodes, false));
  ASSERT_TRUE(fileExists(plain)) << "its timed clean-up is still to come";
  runToEnd(service_.stop());
  EXPECT_FALSE(fileExists(plain));

  runToEnd(writeWholeFile(plain, "{}", FileMode::ownerOnly));
  runToEnd(service_.stop());
  EXPECT_FALSE(fileExists(plain));
}

TEST_F(SingboxServiceTest, AConfigurationErrorIsNotRetriedAndItsLastLineIsShown) {
  g_setenv("STANDIN_CORE_FAIL", "WARN first\nFATAL[0000] decode config: unknown outbound type\n\n", TRUE);
  EXPECT_EQ(startFailure(), tr("singbox.start_failed_detail", "FATAL[0000] decode config: unknown outbound type"));
  EXPECT_FALSE(service_.isRunning());
  EXPECT_TRUE(ringLinesWith("suspected cache.db issue").empty());
}

TEST_F(SingboxServiceTest, ALockedCacheDatabaseIsClearedAndTheStartRetriedOnce) {
  // Another process holds the cache: the core fails at start the way a
  // real one does when its database is locked.
  const std::string cache = inSupport("cache.db");
  const int fd = g_open(cache.c_str(), O_CREAT | O_RDWR, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);

  runToEnd(service_.connectWithNodes(kNodes, false));
  close(fd);
  EXPECT_TRUE(service_.isRunning());
  EXPECT_EQ(ringLinesWith("[SingboxService] suspected cache.db issue on Linux, clearing and retrying").size(), 1u);
  EXPECT_EQ(ringLinesWith("[SingboxService] removed stale cache.db").size(), 1u);
  EXPECT_EQ(ringLinesWith("[SingboxService] recovered after cache.db cleanup (linux)").size(), 1u);
}

TEST_F(SingboxServiceTest, ACoreAliveAfterOneSecondCountsAsStartedAndItsLaterExitIsNoticed) {
  g_setenv("STANDIN_CORE_EXIT_AFTER", "2", TRUE);
  runToEnd(service_.connectWithNodes(kNodes, false));
  EXPECT_TRUE(service_.isRunning());
  EXPECT_TRUE(pumpUntil([this] { return !service_.isRunning(); }, 3s));
}

TEST_F(SingboxServiceTest, StopKillsACoreThatIgnoresTheInterrupt) {
  g_setenv("STANDIN_CORE_IGNORE_SIGINT", "1", TRUE);
  runToEnd(service_.connectWithNodes(kNodes, false));
  const auto before = std::chrono::steady_clock::now();
  runToEnd(service_.stop());
  EXPECT_GE(std::chrono::steady_clock::now() - before, 3s);
  EXPECT_FALSE(service_.isRunning());
  const std::string pattern = SingboxBinary::resolveRunnableBinaryPath() + " run";
  EXPECT_NE(runToEnd(runCommand({"pgrep", "-f", pattern})).exitCode, 0);
}

TEST_F(SingboxServiceTest, StopEndsACoreLeftRunningByAnEarlierRun) {
  // A core started behind the service's back, as an earlier run of the
  // program would have left it.
  const std::string config = inSupport("orphan.json");
  const NodeList& nodes = *kNodes;
  runToEnd(writeWholeFile(config, SingboxConfigBuilder::buildConfigForNodes(SingboxConfigInputs{
                                      .nodes = nodes,
                                      .clashApiPort = SingboxService::_findFreePort(14440),
                                      .mixedPort = SingboxService::_findFreePort(14450),
                                      .dataDir = supportDirectory()})));
  GSubprocess* orphan = g_subprocess_new(G_SUBPROCESS_FLAGS_STDERR_SILENCE, nullptr,
                                         SingboxBinary::_binaryPath().c_str(), "run", "-c",
                                         config.c_str(), nullptr);
  ASSERT_NE(orphan, nullptr);
  pumpFor(300ms);

  runToEnd(service_.stop());
  EXPECT_TRUE(pumpUntil([&] { return g_subprocess_get_identifier(orphan) == nullptr; }, 3s));
  g_object_unref(orphan);
  g_unlink(config.c_str());
}

TEST_F(SingboxServiceTest, ReloadAppliesANewNodeListToTheRunningCore) {
  runToEnd(service_.connectWithNodes(kNodes, false));
  NodeList more = *kNodes;
  more.push_back(trojanNode("Osaka", 20003));
  runToEnd(service_.reloadWithNodes(std::make_shared<const NodeList>(std::move(more)), false));
  EXPECT_TRUE(service_.isRunning());
  EXPECT_EQ(selectorMembers(service_),
            (std::vector<std::string>{"自动选择（推荐）", "香港优选", "香港 01", "Tokyo", "Osaka"}));
}

TEST_F(SingboxServiceTest, ReloadAndRestartNeedAnEarlierStart) {
  EXPECT_FALSE(runToEnd(service_.restartCore()));
  runToEnd(service_.connectWithNodes(kNodes, false));
  runToEnd(service_.stop());
  try {
    runToEnd(service_.reloadWithNodes(kNodes, false));
    ADD_FAILURE() << "a reload after stop must fail";
  } catch (const AppError& error) {
    EXPECT_EQ(error.what(), tr("singbox.reload_no_config"));
  }
}

TEST_F(SingboxServiceTest, RestartKeepsThePortsAndTellsTheHomeScreen) {
  runToEnd(service_.connectWithNodes(kNodes, false));
  const int inbound = service_.inboundPort();
  const std::string clash = service_.clashApiAddress();
  int restarted = 0;
  service_.setOnCoreRestarted([&] { ++restarted; });
  EXPECT_TRUE(runToEnd(service_.restartCore()));
  service_.setOnCoreRestarted(nullptr);
  EXPECT_TRUE(service_.isRunning());
  EXPECT_EQ(service_.inboundPort(), inbound);
  EXPECT_EQ(service_.clashApiAddress(), clash);
  EXPECT_EQ(restarted, 1);
}

// The error text and exit code shape the fake pkexec, and the outcome is what the service should
// make of them. The name becomes part of the test's name, where GoogleTest wants letters and
// digits only.
struct PromptCase {
  std::string name;
  std::string errorText;
  int exitCode;
  enum { granted, cancelled, failed } outcome;
};

// A pkexec of our own on PATH stands in for the desktop's authorisation.
class TunPermissionTest : public SingboxServiceTest, public ::testing::WithParamInterface<PromptCase> {
 protected:
  void SetUp() override {
    SingboxServiceTest::SetUp();
    gchar* dir = g_dir_make_tmp("pkexec-XXXXXX", nullptr);
    binDir_ = dir;
    g_free(dir);
    oldPath_ = g_getenv("PATH");
    // The folder goes in front of the old PATH, so this pkexec is found first while the shell and
    // other commands are still found where they were.
    g_setenv("PATH", (binDir_ + ":" + oldPath_).c_str(), TRUE);
    const std::string script = binDir_ + "/pkexec";
    // The text stands between single quotes in the script, so a case must not contain one. Passing
    // it to printf as an argument keeps percent signs and backslashes as they are. The stream
    // closes at the end of this statement, before the mode is set.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' '" << GetParam().errorText << "' >&2\nexit "
                          << GetParam().exitCode << "\n";
    g_chmod(script.c_str(), 0755);
  }
  void TearDown() override {
    // PATH is restored before the base class stops the core, so that its commands run in the
    // normal environment.
    g_setenv("PATH", oldPath_.c_str(), TRUE);
    g_unlink((binDir_ + "/pkexec").c_str());
    g_rmdir(binDir_.c_str());
    SingboxServiceTest::TearDown();
  }

  std::string binDir_;
  std::string oldPath_;
};

TEST_P(TunPermissionTest, TellsACancelledPromptFromOtherFailures) {
  const PromptCase& c = GetParam();
  std::string message;
  bool cancelled = false;
  try {
    runToEnd(service_.setTunPermission());
  } catch (const TunAuthorisationCancelled& error) {
    cancelled = true;
    message = error.what();
  } catch (const AppError& error) {
    message = error.what();
  }
  switch (c.outcome) {
    case PromptCase::granted: EXPECT_EQ(message, ""); break;
    case PromptCase::cancelled: EXPECT_EQ(message, tr("singbox.auth_cancelled")); break;
    case PromptCase::failed: EXPECT_EQ(message, tr("singbox.permission_failed", c.errorText)); break;
  }
  EXPECT_EQ(cancelled, c.outcome == PromptCase::cancelled);
  // Removing the capabilities never fails, whatever the prompt does.
  EXPECT_NO_THROW(runToEnd(service_.clearTunPermission()));
}

// pkexec itself uses 126 for a dismissed dialog and 127 for a missing authorisation, and both
// count as cancelled. The 1 stands for a failure of the command it ran, whose error text must then
// reach the message.
INSTANTIATE_TEST_SUITE_P(
    PromptOutcomes, TunPermissionTest,
    ::testing::Values(
        PromptCase{"Granted", "", 0, PromptCase::granted},
        PromptCase{"Dismissed", "Error executing command as another user: Request dismissed", 126,
                   PromptCase::cancelled},
        PromptCase{"NotAuthorized", "Error executing command as another user: Not authorized", 127,
                   PromptCase::cancelled},
        PromptCase{"SetcapFailed", "setcap: failed to set capabilities", 1, PromptCase::failed}),
    [](const auto& info) { return info.param.name; });

// Root is asked only about the checked installed core. A stand-in pkexec
// records what it was asked; each case spoils the core in one way first.
enum class Spoil { nothing, symlinkedCore, symlinkedFolder, otherContent, onlyAFallback, hardLinked };

struct GrantCase {
  std::string name;
  Spoil spoil;
};

class TunGrantTest : public SingboxServiceTest, public ::testing::WithParamInterface<GrantCase> {
 protected:
  void SetUp() override {
    SingboxServiceTest::SetUp();
    scratch_ = makeScratch();
    oldPath_ = g_getenv("PATH");
    g_setenv("PATH", (scratch_ + ":" + oldPath_).c_str(), TRUE);
    std::ofstream(scratch_ + "/pkexec") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '"
                                        << asked() << "'\n";
    g_chmod((scratch_ + "/pkexec").c_str(), 0755);
  }
  void TearDown() override {
    undo();
    g_setenv("PATH", oldPath_.c_str(), TRUE);
    std::filesystem::remove(SingboxBinary::_binaryPath());  // may be a link into the scratch folder
    std::filesystem::remove_all(scratch_);
    test_services::installStandinCore();
    SingboxServiceTest::TearDown();
  }

  static std::string makeScratch() {
    gchar* dir = g_dir_make_tmp("tun-grant-XXXXXX", nullptr);
    std::string path(dir);
    g_free(dir);
    return path;
  }
  std::string asked() const { return scratch_ + "/asked.txt"; }
  std::vector<std::string> askedLines() const {
    std::vector<std::string> lines;
    std::ifstream in(asked());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  void spoil(Spoil how) {
    const std::string core = SingboxBinary::_binaryPath();
    const std::string folder = supportDirectory();
    switch (how) {
      case Spoil::nothing:
        break;
      case Spoil::symlinkedCore:
        std::filesystem::copy_file(core, scratch_ + "/elsewhere");
        std::filesystem::remove(core);
        std::filesystem::create_symlink(scratch_ + "/elsewhere", core);
        break;
      case Spoil::symlinkedFolder:
        // The whole support folder moves away and a link takes its place.
        movedFolder_ = scratch_ + "/real-support";
        std::filesystem::rename(folder, movedFolder_);
        std::filesystem::create_directory_symlink(movedFolder_, folder);
        linkedFolder_ = folder;
        break;
      case Spoil::otherContent:
        std::ofstream(core, std::ios::app | std::ios::binary) << "appended";
        break;
      case Spoil::onlyAFallback:
        // No installed core; a core file where the program would look for one.
        std::filesystem::remove(core);
        std::filesystem::create_directories(scratch_ + "/cwd/assets/singbox");
        std::filesystem::copy_file(STANDIN_CORE_PATH, scratch_ + "/cwd/" + SingboxBinary::kCoreAsset);
        oldCwd_ = std::filesystem::current_path();
        std::filesystem::current_path(scratch_ + "/cwd");
        break;
      case Spoil::hardLinked:
        std::filesystem::create_hard_link(core, scratch_ + "/second-name");
        break;
    }
  }
  void undo() {
    if (!linkedFolder_.empty()) {
      std::filesystem::remove(linkedFolder_);
      std::filesystem::rename(movedFolder_, linkedFolder_);
      linkedFolder_.clear();
    }
    if (!oldCwd_.empty()) std::filesystem::current_path(oldCwd_);
    oldCwd_.clear();
  }

  std::string scratch_;
  std::string oldPath_;
  std::string movedFolder_;
  std::string linkedFolder_;
  std::filesystem::path oldCwd_;
};

TEST_P(TunGrantTest, OnlyTheCheckedInstalledCoreIsGranted) {
  const GrantCase& c = GetParam();
  const std::string core = SingboxBinary::_binaryPath();
  spoil(c.spoil);
  std::string failure;
  try {
    runToEnd(service_.setTunPermission());
  } catch (const AppError& error) {
    failure = error.what();
  }
  if (c.spoil == Spoil::nothing) {
    EXPECT_EQ(failure, "");
    EXPECT_EQ(askedLines(), (std::vector<std::string>{
                                "setcap", "cap_net_admin,cap_net_bind_service,cap_dac_read_search+ep", core}));
  } else {
    EXPECT_TRUE(askedLines().empty()) << "pkexec was asked about " << testing::PrintToString(askedLines());
    EXPECT_NE(failure.find(tr("singbox.permission_failed", "")), std::string::npos) << failure;
    EXPECT_EQ(ringLinesWith("[SingboxService] TUN permission refused: ").size(), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(Cores, TunGrantTest,
                         ::testing::Values(GrantCase{"installedCore", Spoil::nothing},
                                           GrantCase{"symlinkedCore", Spoil::symlinkedCore},
                                           GrantCase{"coreInASymlinkedFolder", Spoil::symlinkedFolder},
                                           GrantCase{"contentUnlikeTheBundles", Spoil::otherContent},
                                           GrantCase{"fallbackPath", Spoil::onlyAFallback},
                                           GrantCase{"hardLinkedCore", Spoil::hardLinked}),
                         [](const auto& info) { return info.param.name; });

// A TUN start runs the checked installed core and refuses one that fails the
// checks, instead of running a file without the granted capabilities.
TEST_F(SingboxServiceTest, ATunStartRunsOnlyTheCheckedInstalledCore) {
  std::ofstream(SingboxBinary::_binaryPath(), std::ios::app | std::ios::binary) << "appended";
  EXPECT_THROW(runToEnd(service_.connectWithNodes(kNodes, true)), AppError);
  EXPECT_FALSE(service_.isRunning());
  test_services::installStandinCore();
  runToEnd(service_.connectWithNodes(kNodes, true));
  EXPECT_TRUE(service_.isRunning());
}

// A plug-in that answers when the test says so, as the real one does once its
// helper programs have run.
class LaterProxy final : public embedding::SystemProxy {
 public:
  void setProxy(const std::string& host, int port, Done done) override {
    calls.push_back("set " + host + ":" + std::to_string(port));
    pending = std::move(done);
  }
  void clearProxy(Done done) override {
    calls.push_back("clear");
    pending = std::move(done);
  }
  std::vector<std::string> calls;
  Done pending;
};

struct SwitchCase {
  std::string name;
  bool on;
  bool written;
};

class SystemProxySwitchTest : public ::testing::TestWithParam<SwitchCase> {
 protected:
  void SetUp() override {
    embedding::PluginRegistry registry;
    registry.registerPlugin(embedding::kSystemProxyKey, proxy_);
    NativePlugins::use(registry);
  }
  void TearDown() override { NativePlugins::use(embedding::PluginRegistry()); }
  std::shared_ptr<LaterProxy> proxy_ = std::make_shared<LaterProxy>();
  SingboxService service_{Preferences::instance(), SecretStore::instance()};
};

TEST_P(SystemProxySwitchTest, WaitsForThePlugInsAnswerAndRaisesWhenNothingWasWritten) {
  const SwitchCase& c = GetParam();
  Task<void> call = c.on ? service_.setSystemProxy() : service_.clearSystemProxy();
  const std::string expected = c.on ? "set 127.0.0.1:" + std::to_string(service_.inboundPort()) : "clear";
  EXPECT_EQ(proxy_->calls, std::vector<std::string>{expected});
  EXPECT_FALSE(call.done()) << "ended before the plug-in answered";
  ASSERT_TRUE(proxy_->pending);
  proxy_->pending(c.written);
  ASSERT_TRUE(call.done());
  if (c.written) {
    EXPECT_NO_THROW(testing_support::resultOf(call));
  } else {
    EXPECT_THROW(testing_support::resultOf(call), PluginError);
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, SystemProxySwitchTest,
                         ::testing::Values(SwitchCase{"SetWritten", true, true},
                                           SwitchCase{"SetFailed", true, false},
                                           SwitchCase{"ClearWritten", false, true},
                                           SwitchCase{"ClearFailed", false, false}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace app
