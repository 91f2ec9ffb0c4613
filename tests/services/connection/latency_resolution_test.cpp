// Which latency the node card and the picker show for a node or a group.
#include <gtest/gtest.h>

#include "app/platform/preferences.h"
#include "app/platform/secret_store.h"
#include "app/services/app_services.h"
#include "tests/support/connection_controller_peer.h"

namespace {

using app::ConnectionController;

class LatencyResolution : public ::testing::Test {
 protected:
  void SetUp() override {
    app::ConnectionControllerTestPeer(state()).groupMembers() = {"自动选择（推荐）", "香港优选", "日本优选",
                                                                 "香港 01",          "hk-02",    "Japan 1"};
  }
  ConnectionController& state() { return services_.connection(); }

  app::AppServices services_{app::Preferences::instance(), app::SecretStore::instance()};
};

TEST_F(LatencyResolution, GroupTagsAreTheAutomaticAndTheRegionGroups) {
  EXPECT_TRUE(ConnectionController::isGroupTag("自动选择（推荐）"));
  EXPECT_TRUE(ConnectionController::isGroupTag("香港优选"));
  EXPECT_FALSE(ConnectionController::isGroupTag("香港 01"));
  EXPECT_FALSE(ConnectionController::isGroupTag("节点选择"));
}

TEST_F(LatencyResolution, GroupMembersFollowTheRegionPatternIgnoringCase) {
  using Tags = std::vector<std::string>;
  EXPECT_EQ(state().groupMemberTags("自动选择（推荐）"), (Tags{"香港 01", "hk-02", "Japan 1"}));
  EXPECT_EQ(state().groupMemberTags("香港优选"), (Tags{"香港 01", "hk-02"}));
  EXPECT_EQ(state().groupMemberTags("香港 01"), Tags{});
}

TEST_F(LatencyResolution, TakesTheCurrentMemberThenItsOwnThenTheBestMember) {
  const ConnectionController::LatencyMap latencies = {
      {"香港 01", 80}, {"hk-02", 45}, {"Japan 1", std::nullopt}, {"日本优选", 300}};
  struct Row {
    std::string tag;
    ConnectionController::GroupNowMap groupNows;
    std::optional<std::int64_t> expected;
  };
  const Row rows[] = {
      {"香港 01", {}, 80},
      {"Japan 1", {}, std::nullopt},
      {"香港优选", {}, 45},                        // the best member
      {"香港优选", {{"香港优选", "香港 01"}}, 80},  // the member in use
      {"日本优选", {}, 300},                       // its own, before its members
      {"日本优选", {{"日本优选", "Japan 1"}}, 300}, // the member in use has none
      {"美国优选", {}, std::nullopt},              // no member, no latency
  };
  for (const auto& row : rows) {
    EXPECT_EQ(state().resolveLatency(row.tag, latencies, row.groupNows), row.expected) << row.tag;
  }
}

}  // namespace
