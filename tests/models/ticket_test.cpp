// Reading tickets from the panel leniently, and the state a ticket shows on
// each panel kind.
#include "app/models/ticket.h"

#include <gtest/gtest.h>

namespace {

using app::TicketState;
using nlohmann::json;

struct StateCase {
  const char* name;
  int status;
  int replyStatus;
  const char* backend;
  TicketState expected;
};

class TicketStateTest : public ::testing::TestWithParam<StateCase> {};

TEST_P(TicketStateTest, FollowsThePanelKindsReadingOfReplyStatus) {
  const StateCase& c = GetParam();
  EXPECT_EQ(app::ticketState(c.status, c.replyStatus, c.backend), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TicketStateTest,
    ::testing::Values(StateCase{"closedWins", 1, 1, "V2Board", TicketState::Closed},
                      StateCase{"closedOnXBoard", 1, 0, "XBoard", TicketState::Closed},
                      StateCase{"v2boardAnswered", 0, 1, "V2Board", TicketState::Replied},
                      StateCase{"v2boardWaiting", 0, 0, "V2Board", TicketState::Open},
                      StateCase{"xboardWaiting", 0, 1, "XBoard", TicketState::Open},
                      StateCase{"xboardAnswered", 0, 0, "XBoard", TicketState::Replied},
                      StateCase{"xiaoWaiting", 0, 1, "XiaoV2Board", TicketState::Open},
                      StateCase{"unknownKindAnswered", 0, 0, "", TicketState::Replied}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TicketRecords, ReadMissingAndOddMembersAsTheirDefaults) {
  const auto list = app::TicketSummary::listFromJson(
      json::array({json{{"id", "7"}, {"subject", "Hi"}, {"status", 1}, {"updated_at", 1700000000}},
                   "not an object", json::object()}));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].id, 7);
  EXPECT_TRUE(list[0].closed());
  EXPECT_EQ(list[0].updatedAt, 1700000000);
  EXPECT_EQ(list[1].id, 0);
  EXPECT_EQ(list[1].subject, "");
  EXPECT_EQ(list[1].replyStatus, 0);
  EXPECT_TRUE(app::TicketSummary::listFromJson(json{{"id", 1}}).empty());

  const auto detail = app::TicketDetail::fromJson(
      {{"subject", "S"},
       {"status", 0},
       {"message",
        json::array({json{{"is_me", true}, {"message", "a"}}, json{{"is_me", 1}},
                     json{{"is_me", 0}, {"message", "c"}, {"updated_at", 5}}, 3})}});
  ASSERT_EQ(detail.messages.size(), 3u);
  EXPECT_TRUE(detail.messages[0].isMe);
  EXPECT_TRUE(detail.messages[1].isMe);
  EXPECT_EQ(detail.messages[1].message, "");
  EXPECT_FALSE(detail.messages[2].isMe);
  EXPECT_EQ(detail.messages[2].updatedAt, 5);
  EXPECT_TRUE(app::TicketDetail::fromJson({{"message", "x"}}).messages.empty());
}

}  // namespace
