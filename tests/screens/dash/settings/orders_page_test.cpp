// The order list and an order's page against the demo panel: the states
// and amounts shown, the 5 s check of a pending order on the manual clock,
// paying with each kind of checkout answer, cancelling, and a deposit.
#include "app/screens/dash/settings/orders/orders_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/models/money_format.h"
#include "app/platform/localization.h"
#include "app/screens/dash/purchase/payment_method_row.h"
#include "app/screens/dash/settings/orders/order_detail_page.h"
#include "tests/screens/recording_launcher.h"
#include "tests/screens/screen_harness.h"
#include "tests/support/loop.h"
#include "tests/support/widget_tree.h"

namespace screen_test {
namespace {

using namespace std::chrono_literals;
using app::OrderDetailPage;
using app::OrdersPage;
using app::tr;
using nlohmann::json;
using testing_support::pumpFor;
using testing_support::pumpUntil;

constexpr char kPending[] = "2024120114300100000001";
constexpr char kCredited[] = "2024082009300100000007";  // status 4, nothing left to pay
constexpr char kDeposit[] = "2024110821450100000004";

class OrdersPageTest : public ScreenHarness {
 protected:
  void SetUp() override {
    ScreenHarness::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    signInDemoAccount();
  }
  OrdersPage& openList() {
    showPage(std::make_unique<OrdersPage>(services()));
    OrdersPage& page = *top<OrdersPage>();
    waitLoaded(page);
    return page;
  }
  OrderDetailPage& openOrder(const std::string& tradeNo) {
    showPage(std::make_unique<OrderDetailPage>(services(), tradeNo));
    OrderDetailPage& page = *top<OrderDetailPage>();
    waitLoaded(page);
    return page;
  }
  void waitLoaded(app::StorePage& page) {
    ASSERT_TRUE(pumpUntil([&] { return !page.loading(); })) << "the page never loaded";
    pumpFor(50ms);
  }
  int timesShown(const std::string& text) {
    const auto texts = shownTexts();
    return static_cast<int>(std::count(texts.begin(), texts.end(), text));
  }
  bool shows(const std::string& text) { return timesShown(text) > 0; }
  std::size_t methodRowsShown() {
    return testing_support::findWidgets(*topScreen(),
                                        [](Gtk::Widget& w) {
                                          return dynamic_cast<app::PaymentMethodRow*>(&w) &&
                                                 w.get_mapped();
                                        })
        .size();
  }
  // A pending order of the given total the panel answers for any number.
  void answerPendingOrder(std::int64_t total) {
    panel.options().cannedAnswers["user/order/detail"] = {
        {"data",
         {{"trade_no", "T1"},
          {"status", 0},
          {"total_amount", total},
          {"period", "month_price"},
          {"created_at", 1700000000},
          {"plan", {{"name", "基础套餐"}, {"month_price", total}}}}}};
  }
  // The pay and cancel buttons end the page, below the window's edge when
  // there are methods: scrolled into view as a user would.
  void scrollToEnd(app::StorePage& page) {
    auto adjustment = page.list().get_vadjustment();
    adjustment->set_value(adjustment->get_upper() - adjustment->get_page_size());
    pumpFor(50ms);
  }
  // Pays and waits for the panel to have answered the checkout.
  void pay(OrderDetailPage& page) {
    scrollToEnd(page);
    clickNamed(tr("orders.pay_order"));
    ASSERT_TRUE(
        pumpUntil([&] { return !page.paying() && requestsTo("user/order/checkout") == 1; }));
    pumpFor(50ms);
  }

  LauncherInstalled installed;
  RecordingLauncher& launcher = *installed.launcher;
};

TEST_F(OrdersPageTest, ListsEveryOrderWithItsStateTimeAndAmount) {
  OrdersPage& page = openList();
  ASSERT_EQ(page.orders().size(), panel.demoAccount().orders.size());
  EXPECT_TRUE(shows(kPending));
  EXPECT_TRUE(shows(tr("orders.status_pending")));
  EXPECT_TRUE(shows(tr("orders.status_cancelled")));
  EXPECT_TRUE(shows("¥15.00"));
  EXPECT_TRUE(shows("¥849.15"));
  EXPECT_TRUE(shows(tr("purchase.deposit")));
  // Paid, completed and credited orders all read paid; status 4 among them.
  const auto credited = std::find_if(page.orders().begin(), page.orders().end(),
                                     [](const auto& o) { return o.tradeNo == kCredited; });
  ASSERT_NE(credited, page.orders().end());
  EXPECT_EQ(credited->status, 4);
  EXPECT_EQ(timesShown(tr("orders.status_paid")), 5);
  EXPECT_TRUE(shows(app::formatOrderTime(credited->createdAt)));
}

TEST_F(OrdersPageTest, AnEmptyOrFailingListSaysSo) {
  panel.options().cannedAnswers["user/order/fetch"] = {{"data", json::array()}};
  openList();
  EXPECT_TRUE(shows(tr("orders.no_orders")));

  panel.options().cannedAnswers.clear();
  panel.options().faults["user/order/fetch"] = {.status = 500, .message = "服务器维护中"};
  OrdersPage& page = openList();
  EXPECT_TRUE(shows("服务器维护中"));
  panel.options().faults.clear();
  clickNamed(tr("common.retry"));
  ASSERT_TRUE(pumpUntil([&] { return !page.loading() && !page.error(); }));
  EXPECT_FALSE(page.orders().empty());
}

TEST_F(OrdersPageTest, StatusFourIsShownPaidWithNothingToPay) {
  OrderDetailPage& page = openOrder(kCredited);
  EXPECT_TRUE(shows(tr("orders.status_paid")));
  EXPECT_FALSE(shows(tr("orders.pay_order")));
  EXPECT_FALSE(page.polling());
  // Credits of the old plan and the refund are listed; the total is ¥0.00.
  EXPECT_TRUE(shows(tr("purchase.plan_balance_deduct")));
  EXPECT_TRUE(shows("¥12.00"));
  EXPECT_TRUE(shows(tr("purchase.refund_amount")));
  EXPECT_TRUE(shows("¥0.00"));
}

TEST_F(OrdersPageTest, APendingOrderIsCheckedEveryFiveSecondsUntilThePanelReportsItPaid) {
  OrderDetailPage& page = openOrder(kPending);
  EXPECT_TRUE(page.polling());
  EXPECT_TRUE(shows(tr("orders.status_pending")));
  // The first method (0.6 %) is chosen: its fee on ¥15 is added.
  EXPECT_EQ(page._calcFee(), 9);
  EXPECT_TRUE(shows(tr("purchase.total") + "：¥15.09"));
  panel.clearReceived();
  advance(4900ms);
  EXPECT_EQ(requestsTo("user/order/check"), 0);
  advance(100ms);
  EXPECT_EQ(requestsTo("user/order/check"), 1);
  advance(5s);
  EXPECT_EQ(requestsTo("user/order/check"), 2);
  EXPECT_EQ(requestsTo("user/order/detail"), 0) << "nothing changed, nothing reloads";

  panel.completePayment(kPending);
  advance(5s);
  ASSERT_TRUE(pumpUntil([&] { return requestsTo("user/order/detail") == 1 && !page.loading(); }));
  pumpFor(50ms);
  EXPECT_EQ(page.order()->status, 3);
  EXPECT_TRUE(shows(tr("orders.status_paid")));
  EXPECT_FALSE(page.polling());
  advance(15s);
  EXPECT_EQ(requestsTo("user/order/check"), 3) << "a settled order is not checked any more";
}

TEST_F(OrdersPageTest, ClosingTheOrderStopsItsCheck) {
  showPage(std::make_unique<app::Screen>());
  auto detail = std::make_unique<OrderDetailPage>(services(), kPending);
  OrderDetailPage& page = *detail;
  shell().navigator().push(std::move(detail));
  settle();
  waitLoaded(page);
  ASSERT_TRUE(page.polling());
  shell().navigator().pop();
  settle();
  panel.clearReceived();
  advance(20s);
  EXPECT_EQ(requestsTo("user/order/check"), 0);
}

TEST_F(OrdersPageTest, AZeroTotalShowsNoMethodsAndStillPaysWithTheFirst) {
  answerPendingOrder(0);
  panel.options().cannedAnswers["user/order/checkout"] = {{"data", true}};
  OrderDetailPage& page = openOrder("T1");
  EXPECT_EQ(methodRowsShown(), 0u);
  EXPECT_FALSE(shows(tr("purchase.payment_method")));
  EXPECT_TRUE(shows(tr("purchase.total") + "：¥0.00"));
  ASSERT_FALSE(page.methods().empty());
  pay(page);
  const auto& checkout =
      *std::find_if(panel.received().begin(), panel.received().end(),
                    [](const auto& r) { return r.path == "user/order/checkout"; });
  EXPECT_EQ(json::parse(checkout.body).at("method"), page.methods().front().id);
}

struct CheckoutCase {
  const char* name;
  json data;
  bool opensPage;
};

class CheckoutAnswerTest : public OrdersPageTest,
                           public ::testing::WithParamInterface<CheckoutCase> {};

TEST_P(CheckoutAnswerTest, AnAddressOpensAndAnythingElseCountsAsPaid) {
  answerPendingOrder(1500);
  panel.options().cannedAnswers["user/order/checkout"] = {{"data", GetParam().data}};
  OrderDetailPage& page = openOrder("T1");
  EXPECT_GT(methodRowsShown(), 0u);
  panel.clearReceived();
  pay(page);
  if (GetParam().opensPage) {
    EXPECT_EQ(launcher.opened, std::vector<std::string>{GetParam().data.get<std::string>()});
    EXPECT_FALSE(toastShows(tr("purchase.pay_success")));
    EXPECT_TRUE(page.polling()) << "the check reports how the payment went";
  } else {
    EXPECT_TRUE(launcher.opened.empty());
    EXPECT_TRUE(toastShows(tr("purchase.pay_success")));
    ASSERT_TRUE(pumpUntil([&] { return requestsTo("user/order/detail") == 1 && !page.loading(); }));
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, CheckoutAnswerTest,
                         ::testing::Values(CheckoutCase{"EmptyText", "", false},
                                           CheckoutCase{"True", true, false},
                                           CheckoutCase{"Address", "https://pay.example/T1", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OrdersPageTest, CancellingReturnsToTheListWhichShowsTheOrderCancelled) {
  OrdersPage& list = openList();
  clickNamed(kPending);
  settle();
  auto* detail = top<OrderDetailPage>();
  ASSERT_NE(detail, nullptr);
  waitLoaded(*detail);
  panel.clearReceived();
  scrollToEnd(*detail);
  clickNamed(tr("orders.cancel_order"));
  ASSERT_TRUE(pumpUntil([&] { return top<OrdersPage>() == &list; })) << "the order page stayed";
  settle();
  ASSERT_TRUE(pumpUntil([&] { return requestsTo("user/order/fetch") == 1 && !list.loading(); }));
  pumpFor(50ms);
  EXPECT_TRUE(toastShows(tr("orders.status_cancelled")));
  const auto cancelled = std::find_if(list.orders().begin(), list.orders().end(),
                                      [](const auto& o) { return o.tradeNo == kPending; });
  ASSERT_NE(cancelled, list.orders().end());
  EXPECT_EQ(cancelled->status, 2);
  EXPECT_EQ(timesShown(tr("orders.status_pending")), 0);
}

TEST_F(OrdersPageTest, ADepositShowsItsBonusAndCreditInsteadOfAPlan) {
  openOrder(kDeposit);
  EXPECT_EQ(timesShown(tr("deposit.title")), 2);
  EXPECT_FALSE(shows(tr("traffic.remaining")));
  EXPECT_FALSE(shows(tr("purchase.plan_amount")));
  EXPECT_TRUE(shows(tr("deposit.bonus_amount")));
  EXPECT_TRUE(shows("¥10.00"));
  EXPECT_TRUE(shows(tr("deposit.actual_received")));
  EXPECT_TRUE(shows("¥110.00"));
  EXPECT_TRUE(shows("¥100.00"));
  EXPECT_FALSE(shows(tr("purchase.fee"))) << "a settled order has no fee to come";
}

TEST_F(OrdersPageTest, APlanOrderShowsItsPlanTrafficPriceAndDiscount) {
  openOrder("2024111509000100000003");
  EXPECT_TRUE(shows(tr("orders.status_cancelled")));
  EXPECT_TRUE(shows(tr("purchase.yearly")));
  EXPECT_TRUE(shows(tr("traffic.remaining")));
  EXPECT_TRUE(shows("-¥149.85"));
  EXPECT_TRUE(shows("¥849.15"));
}

}  // namespace
}  // namespace screen_test
