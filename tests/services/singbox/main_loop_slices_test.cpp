// A large subscription is parsed, and its configuration written, a slice at a
// time with turns of the main loop in between, and a large panel answer is
// decoded on a worker thread, so the window keeps drawing and answering
// input meanwhile. Counted in turns of the loop, not in time: work done in
// one go finishes before the loop turns at all.
#include <glib.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/services/http/http_client.h"
#include "app/services/http/json_off_loop.h"
#include "app/services/singbox/singbox_config_builder.h"
#include "app/services/singbox/singbox_subscription.h"
#include "tests/support/loopback_server.h"
#include "tests/support/run_task.h"

namespace app {
namespace {

using nlohmann::json;
using testing_support::LoopbackServer;
using testing_support::runToEnd;
using testing_support::ServedReply;

// Counts the turns the main loop takes while it lives.
class LoopTurns {
 public:
  LoopTurns() : id_(g_idle_add(&LoopTurns::count, this)) {}
  ~LoopTurns() { g_source_remove(id_); }
  LoopTurns(const LoopTurns&) = delete;
  LoopTurns& operator=(const LoopTurns&) = delete;

  int turns() const { return turns_; }

 private:
  static gboolean count(gpointer self) {
    ++static_cast<LoopTurns*>(self)->turns_;
    return G_SOURCE_CONTINUE;
  }

  unsigned id_;
  int turns_ = 0;
};

// `count` links, some in region groups, some sharing a name.
std::string links(std::size_t count) {
  static const char* const kNames[] = {"HK%20", "JP%20", "Node%20", "Same"};
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string number = std::to_string(i);
    const std::string name = kNames[i % 4] + (i % 4 == 3 ? std::string() : number);
    text += "trojan://pw" + number + "@h" + number + ".example:443?sni=s.example&type=ws#" + name +
            "\n";
  }
  return text;
}

std::string recordsText(const NodeList& nodes) {
  std::string text;
  for (const NodeRecord& node : nodes) text += node.toJson().dump() + "\n";
  return text;
}

TEST(MainLoopSlicesTest, ALargeSubscriptionIsParsedInSlices) {
  const std::string text = links(SingboxSubscription::kLinesPerStep * 3);
  const NodeList whole = SingboxSubscription::parseNodesFromSubscriptionText(text);

  const LoopTurns loop;
  Task<NodeList> parsing = SingboxSubscription::parseNodesFromSubscriptionTextInSteps(text);
  EXPECT_FALSE(parsing.done()) << "the first slice hands the loop back";
  const NodeList sliced = runToEnd(std::move(parsing));
  EXPECT_GE(loop.turns(), 2) << "three slices, a turn of the loop between each two";
  ASSERT_EQ(sliced.size(), whole.size());
  EXPECT_EQ(recordsText(sliced), recordsText(whole));
}

TEST(MainLoopSlicesTest, ASmallSubscriptionTakesNoTurn) {
  Task<NodeList> parsing = SingboxSubscription::parseNodesFromSubscriptionTextInSteps(links(10));
  ASSERT_TRUE(parsing.done());
  EXPECT_EQ(runToEnd(std::move(parsing)).size(), 10u);
}

TEST(MainLoopSlicesTest, TheConfigurationOfManyNodesIsWrittenInSlices) {
  const auto nodes =
      std::make_shared<const NodeList>(SingboxSubscription::parseNodesFromSubscriptionText(
          links(SingboxConfigDocument::kNodesPerStep * 2 + 1)));
  const SingboxConfigInputs inputs{
      .nodes = *nodes,
      .chainProxies =
          nlohmann::json::array({{{"name", "chain"}, {"server", "c.example"}, {"port", 1080}}}),
      .clashApiPort = 12440,
      .mixedPort = 12450,
      .dataDir = "/data"};
  const std::string whole = SingboxConfigBuilder::buildConfigForNodes(inputs);

  const LoopTurns loop;
  Task<std::string> writing = SingboxConfigBuilder::buildConfigForNodesInSteps(nodes, inputs);
  EXPECT_FALSE(writing.done()) << "the first step hands the loop back";
  const std::string sliced = runToEnd(std::move(writing));
  // Tags, two steps of region matching, the groups, two steps of nodes and
  // the tail: a turn between each two.
  EXPECT_GE(loop.turns(), 5);
  EXPECT_EQ(sliced, whole);
}

// A panel's "user/server/fetch" answer of `count` nodes, one in fifty of a
// type no link is made from.
json nativeAnswer(std::size_t count) {
  json nodes = json::array();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string number = std::to_string(i);
    nodes.push_back({{"type", i % 50 == 7 ? "wireguard" : "trojan"},
                     {"host", "h" + number + ".example"},
                     {"port", 1000 + i},
                     {"name", "Node " + number}});
  }
  return json{{"data", nodes}};
}

struct DecodeCase {
  const char* name;
  std::string text;
  bool offLoop;
};

class MainLoopJsonDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(MainLoopJsonDecodeTest, DecodesAsInOneGo) {
  const DecodeCase& input = GetParam();
  const json whole = json::parse(input.text, nullptr, false);

  Task<json> decoding = decodeJsonOffLoop(input.text);
  EXPECT_EQ(decoding.done(), !input.offLoop) << "a large text hands the loop back while it is decoded";
  const json decoded = runToEnd(std::move(decoding));
  ASSERT_EQ(decoded.is_discarded(), whole.is_discarded());
  if (!whole.is_discarded()) EXPECT_EQ(decoded, whole);
  // Freed on a worker thread for a large text: a copy of its own, so a use
  // of the shared original after the hand-over shows under ASan.
  releaseJsonOffLoop(decoded, input.text.size());
  if (!whole.is_discarded()) EXPECT_EQ(decoded, whole) << "the original stays whole";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MainLoopJsonDecodeTest,
    ::testing::Values(DecodeCase{"LargeDocument", nativeAnswer(2000).dump(), true},
                      DecodeCase{"LargeBrokenText", nativeAnswer(2000).dump().substr(1), true},
                      DecodeCase{"SmallDocument", nativeAnswer(3).dump(), false},
                      DecodeCase{"SmallBrokenText", "{\"data\": [", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct NativeCase {
  const char* name;
  std::string contentType;
  // The answer as the panel sends it.
  std::string (*body)(const json& answer);
};

class MainLoopNativeNodesTest : public ::testing::TestWithParam<NativeCase> {};

// The panel's nodes come out as the one-node-at-a-time conversion makes
// them, however the answer was labelled or wrapped.
TEST_P(MainLoopNativeNodesTest, ALargeNativeAnswerGivesTheSameNodes) {
  const json answer = nativeAnswer(SingboxSubscription::kNativeNodesPerStep * 3);
  const std::string uuid = "0b9f4c2e-6a1d-4f57-9d3e-2c8a7b6e5f10";
  const NodeLayout layout = NodeLayout::v2board;
  NodeList expected;
  for (const json& node : answer["data"]) {
    if (const auto link = SingboxSubscription::_nativeToUri(uuid, node, layout)) {
      if (auto record = SingboxSubscription::_parseNodeUri(*link)) expected.push_back(std::move(*record));
    }
  }
  ASSERT_LT(expected.size(), answer["data"].size()) << "the fixture skips some nodes";

  LoopbackServer server;
  server.route("/user/server/fetch",
               ServedReply{.contentType = GetParam().contentType, .body = GetParam().body(answer)});
  ASSERT_GE(GetParam().body(answer).size(), kJsonOffLoopBytes);
  const HttpClient panel(HttpClientOptions{.baseUrl = server.url("/")});

  const LoopTurns loop;
  const NodeList nodes = runToEnd(SingboxSubscription::_fetchNativeNodes(panel, uuid, layout));
  EXPECT_GE(loop.turns(), 2) << "three slices of nodes, a turn of the loop between each two";
  ASSERT_EQ(nodes.size(), expected.size());
  EXPECT_EQ(recordsText(nodes), recordsText(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, MainLoopNativeNodesTest,
    ::testing::Values(
        NativeCase{"Json", "application/json", [](const json& answer) { return answer.dump(); }},
        NativeCase{"JsonUnderAnotherType", "text/html", [](const json& answer) { return answer.dump(); }},
        NativeCase{"JsonInAString", "application/json",
                   [](const json& answer) { return json(answer.dump()).dump(); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace app
