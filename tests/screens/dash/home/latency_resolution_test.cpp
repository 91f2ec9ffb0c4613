// Which latency the node card and the picker show for a node or a group.
#include <gtest/gtest.h>

#include "app/screens/dash/home/home_page_state.h"
#include "tests/support/x_server.h"

namespace {

using app::HomePageState;

class LatencyResolution : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing_support::initGtkOnPrivateServer()) GTEST_SKIP() << "needs a display";
    page_ = std::make_unique<Gtk::Label>();
    state_ = std::make_unique<HomePageState>(*page_, nullptr);
    // One automatic group, two region groups and three plain nodes. The names mix Chinese,
    // lower-case and English forms so that the region patterns have something to match.
    state_->_groupMembers = {"自动选择（推荐）", "香港优选", "日本优选", "香港 01", "hk-02", "Japan 1"};
  }
  // The state is given a reference to this label. Members are destroyed in reverse order, so
  // declaring the label first keeps it alive until the state is gone.
  std::unique_ptr<Gtk::Label> page_;
  std::unique_ptr<HomePageState> state_;
  HomePageState& state() { return *state_; }
};

TEST_F(LatencyResolution, GroupTagsAreTheAutomaticAndTheRegionGroups) {
  EXPECT_TRUE(HomePageState::_isGroupTag("自动选择（推荐）"));
  EXPECT_TRUE(HomePageState::_isGroupTag("香港优选"));
  EXPECT_FALSE(HomePageState::_isGroupTag("香港 01"));
  EXPECT_FALSE(HomePageState::_isGroupTag("节点选择"));
}

TEST_F(LatencyResolution, GroupMembersFollowTheRegionPatternIgnoringCase) {
  using Tags = std::vector<std::string>;
  // The automatic group covers every plain node but leaves out the other groups.
  EXPECT_EQ(state()._groupMemberTags("自动选择（推荐）"), (Tags{"香港 01", "hk-02", "Japan 1"}));
  EXPECT_EQ(state()._groupMemberTags("香港优选"), (Tags{"香港 01", "hk-02"}));
  // A plain node is not a group and so has no members.
  EXPECT_EQ(state()._groupMemberTags("香港 01"), Tags{});
}

TEST_F(LatencyResolution, TakesTheCurrentMemberThenItsOwnThenTheBestMember) {
  const HomePageState::LatencyMap latencies = {
      {"香港 01", 80}, {"hk-02", 45}, {"Japan 1", std::nullopt}, {"日本优选", 300}};
  struct Row {
    std::string tag;
    HomePageState::GroupNowMap groupNows;
    std::optional<std::int64_t> expected;
  };
  // With no member in use, the Hong Kong group takes the lower of 80 and 45. Once "香港 01" is in
  // use its 80 wins, although 45 is better.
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
    EXPECT_EQ(state()._resolveLatency(row.tag, latencies, row.groupNows), row.expected) << row.tag;
  }
}

}  // namespace
