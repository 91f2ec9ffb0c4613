// Latency gathering after the selector answered, against the stand-in core
// on a clock that stands still unless the test moves it: the core's history
// is read at once and each figure shows as it comes; only a core without
// any history makes the engine wait, look again and then test every node.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/runtime/when_all.h"
#include "app/services/app_services.h"
#include "app/services/crypto_helper.h"
#include "app/services/singbox/singbox_clash_api.h"
#include "tests/services/connection/demo_session.h"
#include "tests/services/log/log_capture.h"
#include "tests/services/singbox/standin_clash_core.h"
#include "tests/support/connection_controller_peer.h"
#include "tests/support/loop.h"
#include "tests/support/loopback_server.h"
#include "tests/support/manual_clock.h"
#include "tests/support/run_task.h"

namespace app {
namespace {

using namespace std::chrono_literals;

constexpr int kNodes = 300;

struct HistoryCase {
  const char* name;
  // Every `everyNth` node has a recorded delay; 0: none has.
  int everyNth;
};

class LatencyGatheringTest : public test_services::LogCapture,
                             public ::testing::WithParamInterface<HistoryCase> {
 protected:
  void SetUp() override {
    LogCapture::SetUp();
    core_ = std::make_unique<test_services::StandinClashCore>(services_.core().state(), CryptoHelper::randomHex(16),
                                                              kNodes - 3);
    for (const char* named : {test_services::kHongKongNode, test_services::kSlashNode, test_services::kOddNode}) {
      tags_.emplace_back(named);
    }
    for (int i = 0; i < kNodes - 3; ++i) tags_.push_back(test_services::numberedNodeTag(i));
    testUrl_.route("/generate_204", testing_support::ServedReply{.status = 204, .body = ""});
    ConnectionControllerTestPeer(engine()).coreRunning() = true;
  }
  void TearDown() override {
    core_.reset();
    LogCapture::TearDown();
  }
  ConnectionController& engine() { return services_.connection(); }

  // Has the core test these nodes now, so their delays are in its history.
  void recordHistoryFor(const std::vector<std::string>& tags) {
    std::vector<Task<std::optional<std::int64_t>>> tests;
    for (const auto& tag : tags) {
      tests.push_back(services_.core().clashApi().measureNodeLatencyViaClashApi(tag, 3s, testUrl_.url("/generate_204")));
    }
    const auto answers = testing_support::runToEnd(whenAll(std::move(tests)), 60s);
    ASSERT_TRUE(std::all_of(answers.begin(), answers.end(), [](const auto& a) { return a.has_value(); }));
  }

  testing_support::ManualClock clock_;
  AppServices services_{Preferences::instance(), SecretStore::instance()};
  std::unique_ptr<test_services::StandinClashCore> core_;
  testing_support::LoopbackServer testUrl_;
  std::vector<std::string> tags_;
};

TEST_P(LatencyGatheringTest, ReadsTheHistoryAtOnceAndWaitsOnlyWhenItIsEmpty) {
  const HistoryCase& c = GetParam();
  std::vector<std::string> recorded;
  for (int i = 0; c.everyNth > 0 && i < kNodes; i += c.everyNth) recorded.push_back(tags_[static_cast<std::size_t>(i)]);
  recordHistoryFor(recorded);

  int announcements = 0;
  sigc::connection listening = engine().signal_latencies().connect([&](const auto& tags) {
    if (!tags.empty()) ++announcements;
  });
  const Clock::TimePoint start = clock_.now();
  Task<void> gathering = ConnectionControllerTestPeer(engine()).gatherLatencies(tags_);

  if (!recorded.empty()) {
    // Done without the clock moving at all: no wait came before the look.
    ASSERT_TRUE(testing_support::pumpUntil([&] { return gathering.done(); }, 60s));
    EXPECT_EQ(clock_.now(), start);
    EXPECT_FALSE(engine().latencyLoading());
    for (const auto& tag : tags_) {
      const bool has = std::find(recorded.begin(), recorded.end(), tag) != recorded.end();
      ASSERT_EQ(engine().latencies().count(tag), 1u) << tag;
      EXPECT_EQ(engine().latencies().at(tag).has_value(), has) << tag;
    }
    EXPECT_GE(announcements, 2) << "the figures reach the views as they come, not in one batch at the end";
  } else {
    // The first look finds nothing; the second waits for the clock.
    testing_support::pumpUntil([] { return false; }, 500ms);
    EXPECT_FALSE(gathering.done());
    EXPECT_TRUE(engine().latencyLoading());
    EXPECT_TRUE(engine().latencies().empty());
    ASSERT_TRUE(test_services::runUntil(clock_, [&] { return gathering.done(); }));
    EXPECT_GE(clock_.now() - start, 3s) << "a second look 3 seconds after the first";
    EXPECT_FALSE(engine().latencyLoading());
    for (const auto& tag : tags_) EXPECT_EQ(engine().latencies().count(tag), 1u) << "tested itself: " << tag;
  }
  listening.disconnect();
}

INSTANTIATE_TEST_SUITE_P(Cases, LatencyGatheringTest,
                         ::testing::Values(HistoryCase{"EveryNode", 1}, HistoryCase{"SomeNodes", 7},
                                           HistoryCase{"NoNode", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace app
