// Latency gathering for a large subscription: thousands of look-ups sent
// at once wait their turn in the Clash API client's line, so the core works
// on a few at a time and every node that answers gets its figure.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "app/runtime/when_all.h"
#include "app/services/crypto_helper.h"
#include "app/services/singbox/singbox_clash_api.h"
#include "tests/services/singbox/standin_clash_core.h"
#include "tests/support/loopback_server.h"
#include "tests/support/manual_clock.h"
#include "tests/support/run_task.h"

namespace app {
namespace {

using namespace std::chrono_literals;
using testing_support::LoopbackServer;
using testing_support::ServedReply;
using testing_support::ServedRequest;
using Steady = std::chrono::steady_clock;

constexpr int kNodes = 2000;
constexpr auto kAnswerTime = 50ms;

// The address every delay test fetches: answers each after kAnswerTime and
// keeps, for every request, when it came; so at each arrival the requests
// still being answered are those that came less than kAnswerTime before.
class SlowTestUrl {
 public:
  SlowTestUrl() {
    server_.route("/generate_204", [this](const ServedRequest&) {
      const Steady::time_point now = Steady::now();
      while (!open_.empty() && now - open_.front() >= kAnswerTime) open_.pop_front();
      open_.push_back(now);
      mostAtOnce_ = std::max(mostAtOnce_, open_.size());
      return ServedReply{.status = 204, .body = "", .delay = kAnswerTime};
    });
  }
  std::string url() const { return server_.url("/generate_204"); }
  std::size_t mostAtOnce() const { return mostAtOnce_; }
  std::size_t hits() const { return server_.received().size(); }

 private:
  LoopbackServer server_;
  std::deque<Steady::time_point> open_;
  std::size_t mostAtOnce_ = 0;
};

class LatencyBurstTest : public test_services::CoreServiceTest {
 protected:
  void SetUp() override {
    LogCapture::SetUp();
    core_ = std::make_unique<test_services::StandinClashCore>(service_.state(), CryptoHelper::randomHex(16),
                                                              kNodes - 3);
    for (const char* named : {test_services::kHongKongNode, test_services::kSlashNode, test_services::kOddNode}) {
      tags_.emplace_back(named);
    }
    for (int i = 0; i < kNodes - 3; ++i) tags_.push_back(test_services::numberedNodeTag(i));
  }
  void TearDown() override {
    core_.reset();
    LogCapture::TearDown();
  }

  // The app's clock stands still: a time-out of ours cannot fire, and one
  // of the core's (its own real-time limit per test) shows as a missing
  // figure.
  testing_support::ManualClock clock_;
  std::unique_ptr<test_services::StandinClashCore> core_;
  std::vector<std::string> tags_;
};

TEST_F(LatencyBurstTest, TwoThousandTestsAllAnswerAndNeverCrowdTheCore) {
  SlowTestUrl testUrl;
  std::vector<Task<std::optional<std::int64_t>>> tests;
  tests.reserve(tags_.size());
  for (const auto& tag : tags_) tests.push_back(api().measureNodeLatencyViaClashApi(tag, 3s, testUrl.url()));

  const auto results = testing_support::runToEnd(whenAll(std::move(tests)), 120s);

  const auto measured = std::count_if(results.begin(), results.end(), [](const auto& r) { return r.has_value(); });
  EXPECT_EQ(measured, kNodes) << "nodes that answer shown as unmeasured";
  EXPECT_EQ(testUrl.hits(), static_cast<std::size_t>(kNodes));
  EXPECT_LE(testUrl.mostAtOnce(), SingboxClashApi::kLatencyQueueWidth);
  EXPECT_GE(testUrl.mostAtOnce(), 2u) << "the line lets several through at once";
}

TEST_F(LatencyBurstTest, ATestTheUserAsksForGoesAheadOfAGatheringInLine) {
  SlowTestUrl testUrl;
  std::vector<Task<std::optional<std::int64_t>>> gathering;
  for (const auto& tag : tags_) gathering.push_back(api().fetchNodeCachedLatency(tag));
  Task<std::optional<std::int64_t>> asked = api().measureNodeLatencyViaClashApi(
      test_services::kHongKongNode, 3s, testUrl.url(), RequestQueue::Order::front);

  ASSERT_TRUE(testing_support::pumpUntil([&] { return asked.done(); }, 60s));
  EXPECT_TRUE(testing_support::resultOf(asked).has_value());
  EXPECT_FALSE(std::all_of(gathering.begin(), gathering.end(), [](const auto& t) { return t.done(); }))
      << "the user's test waited for the whole gathering";
  testing_support::runToEnd(whenAll(std::move(gathering)), 120s);
}

// A stand-in Clash API that answers every node's history at once and notes
// which client port each request came from.
TEST_F(LatencyBurstTest, ABurstKeepsToTheLinesFewConnections) {
  LoopbackServer clashApi;
  clashApi.fallback([](const ServedRequest&) {
    return ServedReply{.status = 200, .body = R"({"history":[{"time":"t","delay":42}]})"};
  });
  test_services::ClashApiTarget target(service_.state(), "127.0.0.1:" + std::to_string(clashApi.port()), "secret");
  std::vector<Task<std::optional<std::int64_t>>> asks;
  for (const auto& tag : tags_) asks.push_back(api().fetchNodeCachedLatency(tag));

  const auto results = testing_support::runToEnd(whenAll(std::move(asks)), 120s);

  EXPECT_TRUE(std::all_of(results.begin(), results.end(), [](const auto& r) { return r == 42; }));
  std::set<int> ports;
  for (const auto& request : clashApi.received()) ports.insert(request.remotePort);
  EXPECT_LE(ports.size(), SingboxClashApi::kLatencyQueueWidth)
      << "one socket per request leaves thousands in TIME_WAIT and runs out of local ports";
}

}  // namespace
}  // namespace app
