// Injected faults: slow answers, error statuses, bodies that are not JSON,
// and a panel that never answers.
#include <chrono>

#include "tests/tools/demo_panel_fixture.h"

namespace demo_panel {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

TEST_F(DemoPanelTest, DelayHoldsTheAnswerBackThenServesIt) {
  panel.options().faults["guest/comm/config"] = {.delay = 300ms};
  const auto start = std::chrono::steady_clock::now();
  const auto reply = get("guest/comm/config");
  // Only the lower bound is checked, so a slow machine cannot fail the test.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
  EXPECT_TRUE(dataOf(reply).is_object());
}

TEST_F(DemoPanelTest, DelayOnOnePathLeavesTheOthersFast) {
  panel.options().faults["user/info"] = {.delay = 5s};
  // The 2s limit lies below the 5s fault: a delay that leaked to this path would leave the reply
  // empty.
  const auto reply =
      testing_support::fetchWithin(session, {.url = panel.apiBase() + "guest/comm/config"}, 2s);
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->status, 200u);
}

TEST_F(DemoPanelTest, ErrorStatusCarriesTheMessage) {
  panel.options().faults["user/info"] = {.status = 500, .message = "服务器维护中"};
  signIn();
  EXPECT_EQ(messageOf(get("user/info"), 500), "服务器维护中");
  // Other paths are untouched.
  EXPECT_EQ(dataOf(get("user/getSubscribe"))["email"], "demo@example.com");
}

TEST_F(DemoPanelTest, MalformedBodyIsNotJson) {
  panel.options().faults["guest/comm/config"] = {.malformed = true};
  const auto reply = get("guest/comm/config");
  EXPECT_EQ(reply.status, 200u);
  // With exceptions turned off, parse returns a discarded value for bad input instead of throwing.
  // The status stays 200, so only the body gives the fault away.
  EXPECT_TRUE(json::parse(reply.body, nullptr, false).is_discarded()) << reply.body;
}

TEST_F(DemoPanelTest, NeverAnsweringPanelKeepsTheClientWaiting) {
  panel.options().faults["guest/comm/config"] = {.neverAnswers = true};
  const auto reply =
      testing_support::fetchWithin(session, {.url = panel.apiBase() + "guest/comm/config"}, 500ms);
  // fetchWithin returns an empty optional when the time runs out. The test has not signed in, so
  // the 403 below is the panel's normal refusal and proves that it still answers.
  EXPECT_FALSE(reply.has_value());
  // It still answers on other paths meanwhile.
  EXPECT_EQ(get("user/notice/fetch").status, 403u);
}

TEST_F(DemoPanelTest, WildcardFaultAppliesWhereNoPathHasItsOwn) {
  panel.options().faults["*"] = {.status = 502, .message = "网关错误"};
  // An entry of its own shields a path from the wildcard even when it is default-constructed and
  // injects nothing.
  panel.options().faults["guest/comm/config"] = {};
  EXPECT_TRUE(dataOf(get("guest/comm/config")).is_object());
  // The empty login body would be refused anyway, so the 502 also shows that the fault takes
  // precedence over the endpoint's own checks.
  EXPECT_EQ(messageOf(post("passport/auth/login", json::object()), 502), "网关错误");
}

TEST_F(DemoPanelTest, FaultsCanBeLiftedAtRunTime) {
  panel.options().faults["guest/comm/config"] = {.status = 503, .message = "稍后再试"};
  EXPECT_EQ(messageOf(get("guest/comm/config"), 503), "稍后再试");
  // Clearing the map is enough, with no restart or new sign-in: the next request already gets the
  // normal answer.
  panel.options().faults.clear();
  EXPECT_TRUE(dataOf(get("guest/comm/config")).is_object());
}

TEST_F(DemoPanelTest, CannedAnswerReplacesTheSeededBody) {
  // The braces build an object, {"data": {"not": "a list"}}, so data has a shape that a reader
  // expecting a list must cope with.
  panel.options().cannedAnswers["user/notice/fetch"] = {{"data", {{"not", "a list"}}}};
  signIn();
  EXPECT_EQ(dataOf(get("user/notice/fetch")), json({{"not", "a list"}}));
  // The session check still comes first.
  credential.clear();
  EXPECT_EQ(get("user/notice/fetch").status, 403u);
}

}  // namespace
}  // namespace demo_panel
