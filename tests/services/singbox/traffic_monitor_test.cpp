// The traffic monitor against the stand-in core: samples after traffic
// through the mixed inbound, one socket however often it starts, the empty
// snapshot when it stops or the stream ends, and the stream's failures.
#include "app/services/singbox/traffic_monitor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/services/crypto_helper.h"
#include "app/services/http/http_client.h"
#include "app/services/singbox/singbox_clash_api.h"
#include "app/services/singbox/singbox_state.h"
#include "tests/services/log/log_capture.h"
#include "tests/services/panel/ring_lines.h"
#include "tests/services/singbox/standin_clash_core.h"
#include "tests/support/loop.h"
#include "tests/support/loopback_server.h"
#include "tests/support/manual_clock.h"
#include "tests/support/run_task.h"
#include "tests/support/silent_tcp_server.h"

namespace app {
namespace {

using namespace std::chrono_literals;
using test_services::ClashApiTarget;
using test_services::ringLinesWith;
using test_services::StandinClashCore;
using testing_support::pumpFor;
using testing_support::pumpUntil;

// Established TCP connections from this machine to 127.0.0.1:port, counted
// on the connecting side (the kernel's own table, so nothing in the client
// has to report on itself).
int openConnectionsTo(int port) {
  // The table lists the connections of the whole network namespace, so another process connected
  // to the same port would be counted too. If the file cannot be opened, the reads fail at once
  // and the result is 0.
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // header
  int count = 0;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    unsigned remoteHost = 0;
    unsigned remotePort = 0;
    // Address and port are hexadecimal: a connection to port 9090 ends in ":2382". Lines that do
    // not have this form, IPv4 address and port, are passed over.
    if (std::sscanf(remote.c_str(), "%X:%X", &remoteHost, &remotePort) != 2) continue;
    if (remoteHost == 0x0100007F && static_cast<int>(remotePort) == port && state == "01") ++count;
  }
  return count;
}

// Records every snapshot the monitor publishes.
class SnapshotLog {
 public:
  explicit SnapshotLog(TrafficMonitor& monitor) {
    connection_ = monitor.traffic().signal_changed().connect(
        [this](const TrafficSnapshot& snapshot) { published_.push_back(snapshot); });
  }
  ~SnapshotLog() { connection_.disconnect(); }

  // Leaves out the empty snapshots that mark a stopped or ended stream, so waiting on this count
  // means waiting for real figures.
  std::size_t samples() const {
    std::size_t count = 0;
    for (const TrafficSnapshot& snapshot : published_) count += snapshot.empty() ? 0 : 1;
    return count;
  }
  const std::vector<TrafficSnapshot>& published() const { return published_; }

 private:
  sigc::connection connection_;
  std::vector<TrafficSnapshot> published_;
};

class TrafficMonitorTest : public test_services::CoreServiceTest {
 protected:
  TrafficMonitor& monitor() { return service_.trafficMonitor(); }
  void SetUp() override {
    LogCapture::SetUp();
    core_ = std::make_unique<StandinClashCore>(service_.state(), CryptoHelper::randomHex(16));
  }
  void TearDown() override {
    monitor().stop();
    core_.reset();
    LogCapture::TearDown();
  }

  // Counts connections to the API port whatever they were opened for, so a test that made other
  // API calls would see them here as well.
  int trafficSockets() const { return openConnectionsTo(core_->clashApiPort()); }

  // Fetches a page through the core's mixed inbound, as proxied traffic.
  void sendTrafficThroughCore() {
    // Both the site and the client live for this one request. The final ASSERT leaves this helper
    // but not the calling test, which carries on after a failure.
    testing_support::LoopbackServer site;
    site.route("/page", testing_support::ServedReply{.contentType = "text/plain",
                                                     .body = std::string(64 * 1024, 'x')});
    HttpClientOptions options;
    options.proxyUrl = "http://127.0.0.1:" + std::to_string(core_->mixedPort());
    options.responseType = ResponseType::text;
    const HttpResponse page = testing_support::runToEnd(HttpClient(options).get(site.url("/page")));
    ASSERT_EQ(page.text.size(), 64u * 1024);
  }

  std::unique_ptr<StandinClashCore> core_;
};

TEST_F(TrafficMonitorTest, SamplesArriveOnceTrafficFlows) {
  SnapshotLog log(monitor());
  monitor().start();
  ASSERT_TRUE(pumpUntil([&] { return log.samples() >= 1; }));

  sendTrafficThroughCore();

  ASSERT_TRUE(pumpUntil([this] { return monitor().traffic().get().down >= 64 * 1024; }));
  EXPECT_GT(monitor().traffic().get().up, 0);
  // Every sample is a fresh value, so equal figures still notify.
  for (std::size_t i = 1; i < log.published().size(); ++i) {
    EXPECT_GT(log.published()[i].sequence, log.published()[i - 1].sequence);
  }
}

TEST_F(TrafficMonitorTest, StartingTwiceLeavesOneSocket) {
  SnapshotLog log(monitor());
  monitor().start();
  ASSERT_TRUE(pumpUntil([&] { return log.samples() >= 1; }));
  ASSERT_EQ(trafficSockets(), 1);

  monitor().start();
  monitor().start();
  const std::size_t before = log.samples();
  ASSERT_TRUE(pumpUntil([&] { return log.samples() >= before + 2; }));

  EXPECT_TRUE(pumpUntil([&] { return trafficSockets() == 1; }));
  pumpFor(500ms);
  EXPECT_EQ(trafficSockets(), 1);
}

TEST_F(TrafficMonitorTest, StopPublishesTheEmptySnapshotAndCloses) {
  SnapshotLog log(monitor());
  monitor().start();
  ASSERT_TRUE(pumpUntil([&] { return log.samples() >= 1; }));

  monitor().stop();

  EXPECT_TRUE(monitor().traffic().get().empty());
  EXPECT_TRUE(pumpUntil([&] { return trafficSockets() == 0; }));
  const std::size_t samplesAtStop = log.samples();
  pumpFor(1500ms);
  EXPECT_EQ(log.samples(), samplesAtStop);
}

TEST_F(TrafficMonitorTest, CoreGoneEndsTheStream) {
  SnapshotLog log(monitor());
  monitor().start();
  ASSERT_TRUE(pumpUntil([&] { return log.samples() >= 1; }));

  core_->kill();

  EXPECT_TRUE(pumpUntil([this] { return monitor().traffic().get().empty(); }));
}

TEST_F(TrafficMonitorTest, WrongSecretIsRefusedQuietly) {
  service_.state().clashApiSecret = "wrong-secret";
  SnapshotLog log(monitor());
  monitor().start();

  ASSERT_TRUE(pumpUntil([] { return !ringLinesWith("[ClashAPI] traffic ws error: ").empty(); }));
  EXPECT_EQ(ringLinesWith("[ClashAPI] traffic ws error: "),
            std::vector<std::string>{"🐛 [ClashAPI] traffic ws error: HTTP status 401"});
  pumpFor(1500ms);
  EXPECT_EQ(log.samples(), 0u);
  EXPECT_TRUE(monitor().traffic().get().empty());
}

class TrafficStreamWithoutCoreTest : public test_services::CoreServiceTest {};

TEST_F(TrafficStreamWithoutCoreTest, ConnectionFailureEndsTheStream) {
  ClashApiTarget target(service_.state(), "127.0.0.1:" + std::to_string(testing_support::refusingLoopbackPort()), "");
  bool ended = false;
  int samples = 0;
  auto subscription = api().subscribeTraffic(
      [&](std::int64_t, std::int64_t) { ++samples; }, [&] { ended = true; });

  EXPECT_TRUE(pumpUntil([&] { return ended; }));
  EXPECT_EQ(samples, 0);
  EXPECT_FALSE(ringLinesWith("[ClashAPI] traffic ws error: ").empty());
}

// The handshake never completes: the stream gives up after 3 seconds.
TEST_F(TrafficStreamWithoutCoreTest, SilentCoreTimesOut) {
  testing_support::ManualClock clock;
  testing_support::SilentTcpServer silent;
  ClashApiTarget target(service_.state(), "127.0.0.1:" + std::to_string(silent.port()), "");
  bool ended = false;
  auto subscription =
      api().subscribeTraffic([](std::int64_t, std::int64_t) {}, [&] { ended = true; });
  pumpFor(200ms);
  clock.advance(2999ms);
  pumpFor(100ms);
  EXPECT_FALSE(ended);

  clock.advance(1ms);
  EXPECT_TRUE(pumpUntil([&] { return ended; }));
  EXPECT_EQ(
      ringLinesWith("[ClashAPI] traffic ws error: "),
      std::vector<std::string>{"🐛 [ClashAPI] traffic ws error: connect time-out after 3000 ms"});
}

// Dropping the subscription while it connects: no listener runs, nothing is
// reported, and the late connection does not stay open.
TEST_F(TrafficStreamWithoutCoreTest, DroppedWhileConnectingStaysQuiet) {
  testing_support::SilentTcpServer silent;
  ClashApiTarget target(service_.state(), "127.0.0.1:" + std::to_string(silent.port()), "");
  bool called = false;
  auto subscription = api().subscribeTraffic(
      [&](std::int64_t, std::int64_t) { called = true; }, [&] { called = true; });
  pumpFor(100ms);
  subscription.reset();
  pumpFor(500ms);

  EXPECT_FALSE(called);
  EXPECT_TRUE(ringLinesWith("traffic ws error").empty());
}

}  // namespace
}  // namespace app
