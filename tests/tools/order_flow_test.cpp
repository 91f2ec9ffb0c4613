// Buying: coupons, order pricing, payment, cancellation and deposits change
// the account the way a panel does.
#include <set>

#include "tests/tools/demo_panel_fixture.h"

namespace demo_panel {
namespace {

using demo_panel::PrintTo;

using nlohmann::json;

class OrderFlowTest : public DemoPanelTest {
 protected:
  void SetUp() override {
    signIn();
    // A clean slate: no unpaid order and no balance to pay with.
    for (Order& order : panel.demoAccount().orders) {
      // Status 0 is an order awaiting payment and 2 a cancelled one. The panel refuses a new order
      // while one stands at 0, so a leftover would make the saves in these tests fail.
      if (order.status == 0) order.status = 2;
    }
    panel.demoAccount().balance = 0;
  }

  // Places an order and returns its trade number, which the other calls take as trade_no. When the
  // data is not a string the result is empty instead of an exception, so a caller can test for
  // success with empty().
  std::string save(const json& body) {
    const json data = dataOf(post("user/order/save", body));
    return data.is_string() ? data.get<std::string>() : "";
  }

  // The trade number goes into the query as it is, so it must not contain characters that need
  // escaping.
  json detail(const std::string& tradeNo) {
    return dataOf(get("user/order/detail?trade_no=" + tradeNo));
  }
};

// One coupon code tried against one plan. In the rows below type 1 is a fixed amount and 2 a
// percentage; rows that expect a refusal carry 0, which is not compared.
struct CouponCase {
  std::string name;
  std::string code;
  int planId;
  int type;             // expected on success
  std::string refusal;  // expected message, empty on success
};

class CouponCheckTest : public DemoPanelTest, public ::testing::WithParamInterface<CouponCase> {};

TEST_P(CouponCheckTest, AnswersTheCouponOrTheReason) {
  signIn();
  const CouponCase& c = GetParam();
  const auto reply = post("user/coupon/check", {{"code", c.code}, {"plan_id", c.planId}});
  // A non-empty refusal selects the failure branch, and the return keeps such rows away from the
  // success checks.
  if (!c.refusal.empty()) {
    EXPECT_EQ(messageOf(reply, 400), c.refusal);
    return;
  }
  const json coupon = dataOf(reply);
  EXPECT_EQ(coupon["code"], c.code);
  EXPECT_EQ(coupon["type"], c.type);
  EXPECT_TRUE(coupon["value"].is_number_integer());
}

// The check sends a code and a plan but no period, so YEAR15 passes here although an order for
// month_price with it is refused. PREMIUM30 appears twice to show both sides of the plan limit:
// accepted for plan 2, refused for plan 1.
INSTANTIATE_TEST_SUITE_P(
    Coupons, CouponCheckTest,
    ::testing::Values(CouponCase{"Fixed", "DEMO10", 1, 1, ""},
                      CouponCase{"Percent", "SAVE20", 3, 2, ""},
                      CouponCase{"PeriodLimited", "YEAR15", 2, 2, ""},
                      CouponCase{"ForItsPlan", "PREMIUM30", 2, 2, ""},
                      CouponCase{"ForAnotherPlan", "PREMIUM30", 1, 0, "该订阅无法使用此优惠码"},
                      CouponCase{"Expired", "EXPIRED5", 1, 0, "优惠券已过期"},
                      CouponCase{"UsedUp", "USEDUP", 1, 0, "优惠券已无可用次数"},
                      CouponCase{"NotStarted", "SOON", 1, 0, "优惠券还未到可用时间"},
                      CouponCase{"Unknown", "NOPE", 1, 0, "优惠券无效"}),
    [](const auto& info) { return info.param.name; });

TEST_F(DemoPanelTest, PeriodLimitedCouponListsItsPeriods) {
  signIn();
  const json coupon = dataOf(post("user/coupon/check", {{"code", "YEAR15"}, {"plan_id", 2}}));
  // Three plain strings in braces make a JSON array, and arrays compare in order, so the panel
  // must list the periods in this sequence.
  EXPECT_EQ(coupon["limit_period"], json({"year_price", "two_year_price", "three_year_price"}));
}

// One order for plan 2 with amounts in Fen. In each row the expected total, discount and balance
// used add up to the price of the period.
struct PricingCase {
  std::string name;
  std::string period;
  std::string coupon;
  Fen balance;
  Fen expectedTotal;
  Fen expectedDiscount;
  Fen expectedBalanceUsed;
};

class PricingTest : public OrderFlowTest, public ::testing::WithParamInterface<PricingCase> {};

TEST_P(PricingTest, OrderAmountsAddUp) {
  const PricingCase& c = GetParam();
  panel.demoAccount().balance = c.balance;
  json body = {{"plan_id", 2}, {"period", c.period}};
  // The key is left out when there is no coupon, so the plain rows do not send an empty code.
  if (!c.coupon.empty()) body["coupon_code"] = c.coupon;
  const json order = detail(save(body));
  // The status is 0 even where nothing is left to pay: saving does not complete an order, the
  // checkout does.
  EXPECT_EQ(order["status"], 0);
  EXPECT_EQ(order["total_amount"], c.expectedTotal);
  EXPECT_EQ(order["discount_amount"], c.expectedDiscount);
  EXPECT_EQ(order["balance_amount"], c.expectedBalanceUsed);
  EXPECT_EQ(order["plan"]["id"], 2);
  // The balance is taken when the order is saved, not when it is paid, which is why a cancellation
  // has to give it back.
  EXPECT_EQ(panel.demoAccount().balance, c.balance - c.expectedBalanceUsed);
}

// The yearly price is 30000, so 15 percent takes off 4500 and leaves 25500. DEMO500 is worth more
// than the 3000 month, so its discount stops at 3000 and the total at 0. A balance of 5000
// likewise gives up 3000 and keeps 2000.
INSTANTIATE_TEST_SUITE_P(
    Prices, PricingTest,
    ::testing::Values(PricingCase{"Plain", "month_price", "", 0, 3000, 0, 0},
                      PricingCase{"FixedCoupon", "month_price", "DEMO10", 0, 2000, 1000, 0},
                      PricingCase{"PercentCoupon", "year_price", "YEAR15", 0, 25500, 4500, 0},
                      PricingCase{"CouponAboveThePrice", "month_price", "DEMO500", 0, 0, 3000, 0},
                      PricingCase{"BalancePaysPart", "month_price", "", 1200, 1800, 0, 1200},
                      PricingCase{"BalancePaysAll", "month_price", "", 5000, 0, 0, 3000}),
    [](const auto& info) { return info.param.name; });

struct RefusedOrder {
  std::string name;
  json body;
  std::string message;
};

class RefusedOrderTest : public OrderFlowTest,
                         public ::testing::WithParamInterface<RefusedOrder> {};

TEST_P(RefusedOrderTest, IsRefusedWithTheReason) {
  EXPECT_EQ(messageOf(post("user/order/save", GetParam().body), 400), GetParam().message);
}

// The reset is refused for plan 1, while TrafficResetClearsTheUsage buys the same period for plan
// 2, the plan the account is running. A period that cannot be bought and a plan that is not
// offered have different messages.
INSTANTIATE_TEST_SUITE_P(
    Orders, RefusedOrderTest,
    ::testing::Values(
        RefusedOrder{"CouponForOtherPeriods",
                     {{"plan_id", 2}, {"period", "month_price"}, {"coupon_code", "YEAR15"}},
                     "该订阅周期无法使用此优惠码"},
        RefusedOrder{
            "PeriodNotSold", {{"plan_id", 3}, {"period", "month_price"}}, "该订阅周期无法进行购买"},
        RefusedOrder{
            "FreePeriod", {{"plan_id", 5}, {"period", "onetime_price"}}, "该订阅周期无法进行购买"},
        RefusedOrder{"ResetOfAnotherPlan",
                     {{"plan_id", 1}, {"period", "reset_price"}},
                     "该订阅当前不可重置流量"},
        RefusedOrder{"HiddenPlan", {{"plan_id", 6}, {"period", "month_price"}}, "该订阅不存在"}),
    [](const auto& info) { return info.param.name; });

TEST_F(OrderFlowTest, SecondOrderWaitsUntilTheFirstIsCancelled) {
  const std::string first = save({{"plan_id", 1}, {"period", "month_price"}});
  EXPECT_EQ(messageOf(post("user/order/save", {{"plan_id", 1}, {"period", "month_price"}}), 400),
            "您有未付款或开通中的订单，请稍后再试或将其取消");
  EXPECT_EQ(dataOf(post("user/order/cancel", {{"trade_no", first}})), true);
  // The check answers the bare status number, here 2 for cancelled. The last save then succeeds
  // because no order stands at 0 any more.
  EXPECT_EQ(dataOf(get("user/order/check?trade_no=" + first)), 2);
  EXPECT_FALSE(save({{"plan_id", 1}, {"period", "month_price"}}).empty());
}

TEST_F(OrderFlowTest, CancellingGivesTheBalanceBack) {
  panel.demoAccount().balance = 1000;
  const std::string trade = save({{"plan_id", 1}, {"period", "month_price"}});
  // The price is above 1000, so the order uses up the whole balance.
  EXPECT_EQ(panel.demoAccount().balance, 0);
  dataOf(post("user/order/cancel", {{"trade_no", trade}}));
  EXPECT_EQ(panel.demoAccount().balance, 1000);
  // The second cancel is refused because the order is no longer at 0, so the same 1000 cannot be
  // credited twice.
  EXPECT_EQ(messageOf(post("user/order/cancel", {{"trade_no", trade}}), 400),
            "只可以取消待支付订单");
}

TEST_F(OrderFlowTest, ZeroTotalCheckoutCompletesAtOnce) {
  const std::string trade =
      save({{"plan_id", 1}, {"period", "quarter_price"}, {"coupon_code", "DEMO500"}});
  ASSERT_EQ(detail(trade)["total_amount"], 0);
  // With nothing to pay the checkout returns true instead of a payment address and settles the
  // order in the same request.
  const auto reply = post("user/order/checkout", {{"trade_no", trade}, {"method", 1}});
  EXPECT_EQ(dataOf(reply), true);
  // type stands beside data at the top level of the answer, outside what dataOf returns, so the
  // body is parsed again.
  EXPECT_EQ(json::parse(reply.body)["type"], -1);
  EXPECT_EQ(dataOf(get("user/order/check?trade_no=" + trade)), 3);
  const json subscription = dataOf(get("user/getSubscribe"));
  // The account ran plan 2 until now, so plan 1 with its 100 GB shows that completing the order
  // switched the plan.
  EXPECT_EQ(subscription["plan_id"], 1);
  EXPECT_EQ(subscription["transfer_enable"], 100 * kGigabyte);
}

TEST_F(OrderFlowTest, PaidCheckoutGoesThroughThePaymentPage) {
  // Copied before the purchase, since completing the order changes the account's expiry.
  const Seconds expiry = *panel.demoAccount().expiredAt;
  const std::string trade = save({{"plan_id", 2}, {"period", "month_price"}});
  const json address = dataOf(post("user/order/checkout", {{"trade_no", trade}, {"method", 2}}));
  ASSERT_TRUE(address.is_string());
  EXPECT_EQ(address, panel.siteAddress() + "/pay/" + trade);
  // Fixed 30 plus 1 percent of 3000.
  EXPECT_EQ(detail(trade)["handling_amount"], 60);
  // Handing out the address does not settle the order: it stays at 0 until the payment page is
  // posted to.
  EXPECT_EQ(dataOf(get("user/order/check?trade_no=" + trade)), 0);

  const auto page = send({.url = address.get<std::string>()});
  EXPECT_EQ(page.status, 200u);
  // The page shows the 3000 plus the 60 handling fee, 3060 Fen, in yuan.
  EXPECT_NE(page.body.find("¥30.60"), std::string::npos) << page.body;
  // The same address serves both steps: GET shows the amount and POST pays it.
  const auto paid = send({.method = "POST", .url = address.get<std::string>()});
  EXPECT_NE(paid.body.find("支付成功"), std::string::npos) << paid.body;

  EXPECT_EQ(dataOf(get("user/order/check?trade_no=" + trade)), 3);
  // A renewal of the running plan extends it.
  EXPECT_GT(dataOf(get("user/getSubscribe"))["expired_at"].get<Seconds>(), expiry + 27 * 86400);
}

TEST_F(OrderFlowTest, CheckoutWithAnUnknownMethodIsRefused) {
  const std::string trade = save({{"plan_id", 1}, {"period", "month_price"}});
  EXPECT_EQ(messageOf(post("user/order/checkout", {{"trade_no", trade}, {"method", 99}}), 400),
            "支付方式不可用");
}

TEST_F(OrderFlowTest, TrafficResetClearsTheUsage) {
  const std::string trade = save({{"plan_id", 2}, {"period", "reset_price"}});
  EXPECT_EQ(detail(trade)["type"], 4);
  // Settles the order directly on the panel, without a checkout or the payment page.
  panel.completePayment(trade);
  const json subscription = dataOf(get("user/getSubscribe"));
  EXPECT_EQ(subscription["u"], 0);
  EXPECT_EQ(subscription["d"], 0);
}

TEST_F(OrderFlowTest, DepositAddsItsBonusOncePaid) {
  // A deposit is saved like any order, but with plan_id 0 and its own amount, so the detail below
  // has no plan.
  const std::string trade =
      save({{"plan_id", 0}, {"period", "deposit"}, {"deposit_amount", 10000}});
  const json order = detail(trade);
  EXPECT_EQ(order["total_amount"], 10000);
  // Paying in 10000 earns 1000 on top, so 11000 is credited. SetUp emptied the balance, so the
  // account must end at exactly that figure.
  EXPECT_EQ(order["bounus"], 1000);
  EXPECT_EQ(order["get_amount"], 11000);
  EXPECT_FALSE(order.contains("plan"));
  panel.completePayment(trade);
  EXPECT_EQ(dataOf(get("user/info"))["balance"], 11000);
}

// Runs on DemoPanelTest because the SetUp of OrderFlowTest turns orders at 0 into cancelled ones,
// and state 0 would then be absent from the set.
TEST_F(DemoPanelTest, SeededOrdersCoverEveryState) {
  signIn();
  std::set<int> states;
  for (const json& order : dataOf(get("user/order/fetch")))
    states.insert(order["status"].get<int>());
  EXPECT_EQ(states, (std::set<int>{0, 1, 2, 3, 4}));
}

}  // namespace
}  // namespace demo_panel
