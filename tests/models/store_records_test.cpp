// Orders, invitation figures and transfer amounts as the panel may send
// them: well-formed, as texts, absurd, or of the wrong kind.
#include <glib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "app/models/invite_data.h"
#include "app/models/order_record.h"

namespace {

using app::OrderRecord;
using nlohmann::json;

TEST(OrderRecordTest, ReadsTheFieldsTheOrderScreensShow) {
  const OrderRecord order = OrderRecord::fromJson(
      {{"trade_no", "2024120114300100000001"},
       {"status", 0},
       {"total_amount", "1500"},
       {"created_at", 1700000000},
       {"period", "year_price"},
       {"discount_amount", 14985.9},
       {"plan", {{"name", "旗舰套餐"}, {"transfer_enable", 500}, {"year_price", 99900}}}});
  EXPECT_EQ(order.tradeNo, "2024120114300100000001");
  EXPECT_TRUE(order.pending());
  EXPECT_EQ(order.totalAmount, 1500);
  EXPECT_EQ(order.discountAmount, 14985);
  EXPECT_TRUE(order.hasPlan);
  EXPECT_EQ(order.planName, "旗舰套餐");
  EXPECT_EQ(order.planTransferGb, 500);
  EXPECT_EQ(order.planPrice, 99900);
  EXPECT_FALSE(order.deposit());
}

struct StatusCase {
  json status;
  std::int64_t read;
  bool pending;
};

class OrderStatusTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(OrderStatusTest, OnlyAnIntegerZeroIsPending) {
  const OrderRecord order = OrderRecord::fromJson({{"status", GetParam().status}});
  EXPECT_EQ(order.status, GetParam().read);
  EXPECT_EQ(order.pending(), GetParam().pending);
}

// A state that is no integer is unknown: shown, never paid from the client.
INSTANTIATE_TEST_SUITE_P(Kinds, OrderStatusTest,
                         ::testing::Values(StatusCase{0, 0, true}, StatusCase{4, 4, false},
                                           StatusCase{nullptr, 0, true}, StatusCase{"0", -1, false},
                                           StatusCase{0.5, -1, false}, StatusCase{false, -1, false},
                                           StatusCase{json::array(), -1, false}));

TEST(OrderRecordTest, AbsurdOrWrongAmountsCountAsAbsent) {
  const OrderRecord order = OrderRecord::fromJson({{"total_amount", 1e300},
                                                   {"balance_amount", true},
                                                   {"bounus", "lots"},
                                                   {"created_at", -5},
                                                   {"plan", {{"month_price", "abc"}}},
                                                   {"period", "month_price"}});
  EXPECT_EQ(order.totalAmount, 0);
  EXPECT_EQ(order.balanceAmount, 0);
  EXPECT_EQ(order.bounus, 0);
  EXPECT_EQ(order.createdAt, 0);
  EXPECT_EQ(order.planPrice, std::nullopt);
  EXPECT_FALSE(OrderRecord::fromJson({{"plan", "基础套餐"}}).hasPlan);
}

TEST(OrderRecordTest, StatesHaveTheirOwnLook) {
  EXPECT_STREQ(app::orderStatusLook(0).labelKey, "orders.status_pending");
  EXPECT_STREQ(app::orderStatusLook(2).labelKey, "orders.status_cancelled");
  for (const std::int64_t paid : {1, 3, 4}) {
    EXPECT_STREQ(app::orderStatusLook(paid).labelKey, "orders.status_paid") << paid;
  }
  EXPECT_EQ(app::orderStatusLook(4).chipTone, app::OrderTone::Purple);
  EXPECT_EQ(app::orderStatusLook(1).bannerTone, app::OrderTone::Blue);
  EXPECT_STREQ(app::orderStatusLook(OrderRecord::kUnknownStatus).labelKey, "orders.status_pending");
  EXPECT_EQ(app::orderStatusLook(OrderRecord::kUnknownStatus).chipTone, app::OrderTone::Grey);
}

TEST(OrderTimeTest, LocalTimeWithPaddedFields) {
  // The test's zone is whatever the machine has: compare with GLib's view.
  GDateTime* local = g_date_time_new_local(2024, 3, 5, 9, 7, 0);
  const std::int64_t seconds = g_date_time_to_unix(local);
  g_date_time_unref(local);
  EXPECT_EQ(app::formatOrderTime(seconds), "2024-03-05 09:07");
  EXPECT_EQ(app::formatOrderTime(0), "");
  EXPECT_EQ(app::formatOrderTime(INT64_MAX), "") << "beyond the calendar";
}

struct TransferCase {
  const char* field;
  std::int64_t balance;
  std::optional<std::int64_t> fen;
};

class TransferAmountTest : public ::testing::TestWithParam<TransferCase> {};

TEST_P(TransferAmountTest, WholeYuanFromOneUpToTheBalance) {
  EXPECT_EQ(app::transferAmountFen(GetParam().field, GetParam().balance), GetParam().fen)
      << GetParam().field;
}

INSTANTIATE_TEST_SUITE_P(
    Fields, TransferAmountTest,
    ::testing::Values(TransferCase{"5", 499, std::nullopt}, TransferCase{"4", 499, 400},
                      TransferCase{" 128 ", 12800, 12800}, TransferCase{"0", 12800, std::nullopt},
                      TransferCase{"-1", 12800, std::nullopt},
                      TransferCase{"1.5", 12800, std::nullopt},
                      TransferCase{"", 12800, std::nullopt},
                      TransferCase{"92233720368547758", INT64_MAX, 9223372036854775800},
                      TransferCase{"92233720368547759", INT64_MAX, std::nullopt}));

TEST(InviteDataTest, WithdrawalIsClosedOnlyByTheIntegerOne) {
  const auto config = [](json value) {
    return app::InviteData::fromJson(
        json::object(), json::array(),
        {{"withdraw_close", value}, {"withdraw_methods", {"USDT", 7}}});
  };
  EXPECT_TRUE(config(1).withdrawClosed());
  EXPECT_FALSE(config(0).withdrawClosed());
  EXPECT_FALSE(config("1").withdrawClosed());
  EXPECT_EQ(config(0).withdrawMethods(), (std::vector<std::string>{"USDT", "7"}));
  EXPECT_TRUE(app::InviteData::fromJson(json::object(), json::array(), json::array())
                  .withdrawMethods()
                  .empty());
}

}  // namespace
