// The Clash API client against the stand-in core (node switches, modes,
// latency tests and their history, the per-start secret) and against a
// loopback fake where an answer must be shaped by hand or held back.
#include "app/services/singbox/singbox_clash_api.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/services/crypto_helper.h"
#include "app/services/http/http_error.h"
#include "app/services/log/log_buffer.h"
#include "app/services/singbox/singbox_config_builder.h"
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
using nlohmann::json;
using test_services::ClashApiTarget;
using test_services::kHongKongNode;
using test_services::kOddNode;
using test_services::kSlashNode;
using test_services::ringLinesWith;
using test_services::StandinClashCore;
using testing_support::LoopbackServer;
using testing_support::runToEnd;
using testing_support::ServedReply;
using testing_support::ServedRequest;

// A std::string copy, because the tests join it to literals and pass it where a string is
// expected.
const std::string kSelector(kSelectorTag);
const std::string kAutoGroup(kAutoGroupTag);
// "节点选择" as it travels in a path.
constexpr char kEncodedSelector[] = "%E8%8A%82%E7%82%B9%E9%80%89%E6%8B%A9";

// Whether a line at `level` carries `text` (the ring keeps the level's
// marker in front of the message).
bool loggedAt(LogLevel level, const std::string& text) {
  // Scans the whole ring and matches part of a message, so the text may leave out the level marker
  // and any variable ending such as an error's details.
  for (const LogEntry& entry : LogBuffer::instance().entries()) {
    if (entry.level == level && entry.message.find(text) != std::string::npos) return true;
  }
  return false;
}

// Runs the task to its end and reports how it failed. Exceptions of other types pass through and
// fail the test by themselves. A task that succeeds is recorded with ADD_FAILURE, since FAIL()
// returns without a value and cannot be used here; the returned kind is then just a filler.
HttpError::Kind failureKindOf(Task<void> task) {
  try {
    runToEnd(std::move(task));
  } catch (const HttpError& error) {
    return error.kind();
  }
  ADD_FAILURE() << "the call did not fail";
  return HttpError::Kind::other;
}

// A loopback server answering every test address with 204, like the
// connectivity-test service.
class TestUrlServer {
 public:
  TestUrlServer() { server_.route("/generate_204", ServedReply{.status = 204, .body = ""}); }
  std::string url() const { return server_.url("/generate_204"); }
  // Shows whether the core really made a connection to the test address, which the delay it
  // reports cannot prove.
  std::size_t hits() const { return server_.received().size(); }

 private:
  LoopbackServer server_;
};

class ClashApiCoreTest : public test_services::CoreServiceTest {
 protected:
  void SetUp() override {
    LogCapture::SetUp();
    core_ = std::make_unique<StandinClashCore>(service_.state(), secret_);
  }
  void TearDown() override {
    core_.reset();
    LogCapture::TearDown();
  }

  // Host and port in the form in which they appear in the log lines that the tests look for.
  std::string address() const { return "127.0.0.1:" + std::to_string(core_->clashApiPort()); }

  // Random for each test object, so finding it in a log line cannot be a coincidence.
  const std::string secret_ = CryptoHelper::randomHex(16);
  std::unique_ptr<StandinClashCore> core_;
};

class SwitchNodeTest : public ClashApiCoreTest,
                       public ::testing::WithParamInterface<const char*> {};

TEST_P(SwitchNodeTest, SelectorNowShowsTheTag) {
  const std::string tag = GetParam();
  runToEnd(api().switchNode(tag));

  EXPECT_EQ(runToEnd(api().fetchGroupNow(kSelector)), tag);
  EXPECT_TRUE(loggedAt(LogLevel::debug,
                       "[SingboxClashApi] switchNode: \"" + tag + "\", clashApi=" + address()));
  EXPECT_TRUE(loggedAt(LogLevel::debug, "[SingboxClashApi] switchNode completed"));
}

// The automatic group is included because the selector can point at a group as well as at a node.
// It is passed as a plain pointer, which works because the tag is text with a terminating NUL.
INSTANTIATE_TEST_SUITE_P(Tags, SwitchNodeTest,
                         ::testing::Values(kHongKongNode, kSlashNode, kOddNode,
                                           kAutoGroupTag.data()));

class LatencyTest : public ClashApiCoreTest, public ::testing::WithParamInterface<const char*> {};

// The tag travels encoded in the path: a space, "/", "#", "?" or "%" sent
// as they are would reach another outbound or none.
TEST_P(LatencyTest, MeasuredDelayBecomesTheCachedOne) {
  const std::string tag = GetParam();
  TestUrlServer testUrl;
  EXPECT_EQ(runToEnd(api().fetchNodeCachedLatency(tag)), std::nullopt);

  const std::optional<std::int64_t> delay =
      runToEnd(api().measureNodeLatencyViaClashApi(tag, 5s, testUrl.url()));

  ASSERT_TRUE(delay.has_value());
  EXPECT_GE(*delay, 1);
  EXPECT_EQ(testUrl.hits(), 1u);
  EXPECT_EQ(runToEnd(api().fetchNodeCachedLatency(tag)), delay);
}

INSTANTIATE_TEST_SUITE_P(Tags, LatencyTest, ::testing::Values(kHongKongNode, kSlashNode, kOddNode));

TEST_F(ClashApiCoreTest, FailedTestHidesTheEarlierCachedDelay) {
  TestUrlServer testUrl;
  ASSERT_TRUE(
      runToEnd(api().measureNodeLatencyViaClashApi(kSlashNode, 5s, testUrl.url())));
  const std::string unreachable =
      "http://127.0.0.1:" + std::to_string(testing_support::refusingLoopbackPort()) +
      "/generate_204";

  EXPECT_EQ(runToEnd(api().measureNodeLatencyViaClashApi(kSlashNode, 5s, unreachable)),
            std::nullopt);
  // The core keeps the failure as a delay of 0, which is no latency.
  EXPECT_EQ(runToEnd(api().fetchNodeCachedLatency(kSlashNode)), std::nullopt);
  EXPECT_FALSE(ringLinesWith("[ClashAPI] measureNodeLatencyViaClashApi(" + std::string(kSlashNode) +
                             ") failed: ")
                   .empty());
}

TEST_F(ClashApiCoreTest, UnknownMemberIsRefused) {
  runToEnd(api().switchNode(kHongKongNode));

  EXPECT_EQ(failureKindOf(api().switchNode("不存在的节点")), HttpError::Kind::badStatus);
  EXPECT_EQ(runToEnd(api().fetchGroupNow(kSelector)), kHongKongNode);
  EXPECT_TRUE(loggedAt(LogLevel::error, "[ClashAPI] PUT http://" + address() + "/proxies/" +
                                            kEncodedSelector + " FAILED: "));
  EXPECT_EQ(ringLinesWith("switchNode completed").size(), 1u);
}

TEST_F(ClashApiCoreTest, ModeRoundTrip) {
  for (const std::string mode : {"global", "rule"}) {
    runToEnd(api().setClashMode(mode));
    const std::optional<json> config = runToEnd(api().fetchClashConfig());
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->value("mode", ""), mode);
  }
}

TEST_F(ClashApiCoreTest, RefusedModeRaisesWithoutLogging) {
  runToEnd(api().setClashMode("global"));

  EXPECT_EQ(failureKindOf(api().setClashMode("direct")), HttpError::Kind::badStatus);
  EXPECT_EQ(runToEnd(api().fetchClashConfig())->value("mode", ""), "global");
  EXPECT_TRUE(ringLinesWith("PATCH").empty());
}

TEST_F(ClashApiCoreTest, GroupInfoListsTheMembers) {
  const std::optional<json> info = runToEnd(api().fetchGroupInfo(kAutoGroup));
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->value("all", json()), json({kHongKongNode, kSlashNode, kOddNode}));
  EXPECT_EQ(runToEnd(api().fetchGroupInfo("no such group")), std::nullopt);
  EXPECT_FALSE(ringLinesWith("[ClashAPI] fetchGroupInfo(no such group) failed: ").empty());
}

class WrongSecretTest : public ClashApiCoreTest,
                        public ::testing::WithParamInterface<const char*> {};

TEST_P(WrongSecretTest, CoreAnswersNothing) {
  service_.state().clashApiSecret = GetParam();
  TestUrlServer testUrl;

  EXPECT_EQ(runToEnd(api().fetchClashConfig()), std::nullopt);
  EXPECT_EQ(runToEnd(api().fetchGroupNow(kSelector)), std::nullopt);
  EXPECT_EQ(runToEnd(api().measureNodeLatencyViaClashApi(kSlashNode, 5s, testUrl.url())),
            std::nullopt);
  EXPECT_EQ(failureKindOf(api().switchNode(kHongKongNode)), HttpError::Kind::badStatus);
  EXPECT_EQ(testUrl.hits(), 0u);
  EXPECT_TRUE(loggedAt(LogLevel::error,
                       "[ClashAPI] GET http://" + address() + "/configs FAILED: HTTP status 401"));
  for (const LogEntry& entry : LogBuffer::instance().entries()) {
    EXPECT_EQ(entry.message.find(secret_), std::string::npos) << entry.message;
  }
}

INSTANTIATE_TEST_SUITE_P(Secrets, WrongSecretTest, ::testing::Values("wrong-secret", ""),
                         [](const auto& info) {
                           // Test names may not contain the hyphen of "wrong-secret" and may not
                           // be empty. The first character decides: for the empty secret it is the
                           // terminating NUL, which is false and gives "none".
                           return std::string(*info.param ? "wrong" : "none");
                         });

class ClashApiWithoutCoreTest : public test_services::CoreServiceTest {};

TEST_F(ClashApiWithoutCoreTest, SwitchNodeRaisesConnectionRefused) {
  const std::string address =
      "127.0.0.1:" + std::to_string(testing_support::refusingLoopbackPort());
  ClashApiTarget target(service_.state(), address, "");

  EXPECT_EQ(failureKindOf(api().switchNode(kHongKongNode)),
            HttpError::Kind::connectionFailed);
  EXPECT_TRUE(loggedAt(LogLevel::error, "[ClashAPI] PUT http://" + address + "/proxies/" +
                                            kEncodedSelector + " FAILED: "));
  EXPECT_TRUE(ringLinesWith("switchNode completed").empty());
  EXPECT_EQ(runToEnd(api().fetchClashConfig()), std::nullopt);
  EXPECT_FALSE(ringLinesWith("[ClashAPI] fetchClashConfig failed: ").empty());
}

// A stand-in for the core whose answers the test writes itself.
class FakeCoreTest : public test_services::CoreServiceTest {
 protected:
  void pointAt(const std::string& secret) {
    target_.reset();  // restores the state before the next target saves it
    target_ =
        std::make_unique<ClashApiTarget>(service_.state(), "127.0.0.1:" + std::to_string(server_.port()), secret);
  }
  void answerEverything(ServedReply reply) {
    server_.fallback([reply](const ServedRequest&) { return reply; });
  }
  void TearDown() override {
    target_.reset();
    LogCapture::TearDown();
  }

  LoopbackServer server_;
  std::unique_ptr<ClashApiTarget> target_;
};

// Selects which API call an answer is meant for, so that one table can cover all four reads.
enum class Read { groupNow, cachedLatency, delay, config };

struct AnswerCase {
  const char* name;
  Read read;
  ServedReply reply;
  json expected;  // null: nothing
};

void PrintTo(const AnswerCase& answerCase, std::ostream* out) {
  *out << answerCase.name;
}

class AnswerTest : public FakeCoreTest, public ::testing::WithParamInterface<AnswerCase> {
 protected:
  json readOnce() {
    switch (GetParam().read) {
      case Read::groupNow: {
        const auto now = runToEnd(api().fetchGroupNow(kSelector));
        return now ? json(*now) : json();
      }
      case Read::cachedLatency: {
        const auto delay = runToEnd(api().fetchNodeCachedLatency(kHongKongNode));
        return delay ? json(*delay) : json();
      }
      case Read::delay: {
        const auto delay = runToEnd(
            api().measureNodeLatencyViaClashApi(kHongKongNode, 5s, "http://t.example/"));
        return delay ? json(*delay) : json();
      }
      case Read::config:
        return runToEnd(api().fetchClashConfig()).value_or(json());
    }
    return json();
  }
};

TEST_P(AnswerTest, ReadsOrGivesNothing) {
  pointAt("");
  answerEverything(GetParam().reply);
  EXPECT_EQ(readOnce(), GetParam().expected);
}

ServedReply answer(const char* body, unsigned status = 200) {
  return testing_support::jsonReply(body, status);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerTest,
    ::testing::Values(
        AnswerCase{"nowBlank", Read::groupNow, answer(R"({"now": " \u3000 "})"), json()},
        AnswerCase{"nowMissing", Read::groupNow, answer(R"({"all": ["a"]})"), json()},
        AnswerCase{"nowTrimmed", Read::groupNow, answer(R"({"now": " 🇭🇰 香港 01 "})"),
                   json(kHongKongNode)},
        AnswerCase{"groupNotJson", Read::groupNow,
                   ServedReply{.contentType = "text/html", .body = "<html>"}, json()},
        AnswerCase{"groupAnswerIsAList", Read::groupNow, answer(R"([{"now": "a"}])"), json()},
        AnswerCase{"historyEmpty", Read::cachedLatency, answer(R"({"history": []})"), json()},
        AnswerCase{"historyMissing", Read::cachedLatency, answer(R"({"name": "x"})"), json()},
        AnswerCase{"lastDelayZero", Read::cachedLatency,
                   answer(R"({"history": [{"delay": 120}, {"delay": 0}]})"), json()},
        AnswerCase{"lastDelayCounts", Read::cachedLatency,
                   answer(R"({"history": [{"delay": 0}, {"delay": 87}]})"), json(87)},
        AnswerCase{"delayAnswered", Read::delay, answer(R"({"delay": 42})"), json(42)},
        AnswerCase{"delayTimedOut", Read::delay, answer(R"({"message": "Timeout"})", 504), json()},
        AnswerCase{"delayMissing", Read::delay, answer("{}"), json()},
        AnswerCase{"configRead", Read::config, answer(R"({"mode": "global"})"),
                   json({{"mode", "global"}})},
        AnswerCase{"bodyNotUtf8", Read::config, answer("{\"mode\": \"\xff\"}"), json()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FakeCoreTest, SwitchNodePutsTheTagAsJson) {
  pointAt("");
  answerEverything(ServedReply{.status = 204, .body = ""});

  runToEnd(api().switchNode(kSlashNode));

  ASSERT_EQ(server_.received().size(), 1u);
  const ServedRequest& put = server_.received().front();
  EXPECT_EQ(put.method, "PUT");
  EXPECT_EQ(put.path, "/proxies/" + kSelector);
  EXPECT_EQ(put.header("content-type"), "application/json; charset=utf-8");
  EXPECT_EQ(json::parse(put.body), json({{"name", kSlashNode}}));
}

TEST_F(FakeCoreTest, DelayTestAsksWithTimeoutAndUrl) {
  pointAt("");
  answerEverything(answer(R"({"delay": 9})"));
  const std::string testUrl = "http://test.example/generate_204?a=1&b=2";

  runToEnd(api().measureNodeLatencyViaClashApi(kOddNode, 2500ms, testUrl));

  ASSERT_EQ(server_.received().size(), 1u);
  const ServedRequest& get = server_.received().front();
  EXPECT_EQ(get.path, "/proxies/" + std::string(kOddNode) + "/delay");
  EXPECT_EQ(get.query.at("timeout"), "2500");
  EXPECT_EQ(get.query.at("url"), testUrl);
}

TEST_F(FakeCoreTest, AuthorizationOnlyWithASecret) {
  answerEverything(answer("{}"));
  for (const std::string secret : {"", "per-start-secret"}) {
    pointAt(secret);
    runToEnd(api().fetchClashConfig());
    runToEnd(api().setClashMode("rule"));
  }

  ASSERT_EQ(server_.received().size(), 4u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(server_.received()[i].header("authorization"), "");
    EXPECT_EQ(server_.received()[i + 2].header("authorization"), "Bearer per-start-secret");
  }
}

// The answer must begin within 3 seconds, whatever time-out the test
// itself was given.
TEST_F(FakeCoreTest, SlowCoreGivesNothingEvenWithALongerTimeout) {
  testing_support::ManualClock clock;
  pointAt("");
  answerEverything(ServedReply{.neverAnswers = true});

  Task<std::optional<std::int64_t>> measuring =
      api().measureNodeLatencyViaClashApi(kHongKongNode, 5s, "http://t.example/");
  ASSERT_TRUE(testing_support::pumpUntil([&] { return server_.received().size() == 1; }));
  testing_support::pumpFor(100ms);
  clock.advance(2999ms);
  testing_support::pumpFor(100ms);
  EXPECT_FALSE(measuring.done());

  clock.advance(1ms);
  EXPECT_EQ(runToEnd(std::move(measuring)), std::nullopt);
  EXPECT_FALSE(ringLinesWith("time-out after 3000 ms").empty());
}

}  // namespace
}  // namespace app
