// A large subscription is parsed, and its configuration written, a slice at a
// time with turns of the main loop in between, so the window keeps drawing
// and answering input meanwhile. Counted in turns of the loop, not in time:
// work done in one go finishes before the loop turns at all.
#include <glib.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/services/singbox/singbox_config_builder.h"
#include "app/services/singbox/singbox_subscription.h"
#include "tests/support/run_task.h"

namespace app {
namespace {

using testing_support::runToEnd;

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

}  // namespace
}  // namespace app
