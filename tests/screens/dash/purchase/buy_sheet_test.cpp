// The buy sheet against the demo panel: the order of the panel calls when
// an order is placed, the coupon check and its messages, handling fees, the
// two kinds of checkout answer, and the failures the user is told about.
// The demo account has ¥23.50 of balance (paid first by the panel) and one
// unpaid order.
#include "app/screens/dash/purchase/buy_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/components/kit/label_texts.h"
#include "app/components/shell/screen.h"
#include "app/components/shell/sheet_layer.h"
#include "app/models/money_format.h"
#include "app/models/plan_data.h"
#include "app/models/text_trim.h"
#include "app/platform/localization.h"
#include "app/screens/dash/purchase/buy_sheet_view.h"
#include "app/screens/dash/purchase/period_chip.h"
#include "app/services/log/log_buffer.h"
#include "app/services/request.h"
#include "tests/screens/recording_launcher.h"
#include "tests/screens/screen_harness.h"
#include "tests/support/loop.h"
#include "tests/support/run_task.h"
#include "tests/support/widget_tree.h"

namespace screen_test {
namespace {

using namespace std::chrono_literals;
using app::formatPriceCny;
using app::tr;
using nlohmann::json;
using testing_support::pumpFor;
using testing_support::pumpUntil;
using testing_support::runToEnd;

// The order the demo account already has unpaid when a test starts. The first submission must
// cancel exactly this one.
constexpr char kSeededUnpaidOrder[] = "2024120114300100000001";

class BuySheetTest : public ScreenHarness {
 protected:
  void SetUp() override {
    ScreenHarness::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    signInDemoAccount();
    showPage(std::make_unique<app::Screen>());
  }

  // Opens the sheet over the page for a plan the panel sells, on
  // `periodKey` at the plan's price for it, and lets it slide in.
  void open(int planId, const std::string& periodKey, bool reset = false) {
    const app::HttpResponse answer = runToEnd(services().panel().client().get("user/plan/fetch"));
    const json plans = app::extractData(answer).value();
    const auto found = std::find_if(plans.begin(), plans.end(),
                                    [&](const json& p) { return p.at("id") == planId; });
    ASSERT_NE(found, plans.end());
    const app::PlanData plan = app::PlanData::fromJson(*found);
    panel.clearReceived();
    app::LogBuffer::instance().clear();
    shown_.emplace(app::showBuySheet(*topScreen(), services().panel().client(), plan, plan.priceOf(periodKey).value_or(0),
                                     periodKey, reset));
    advance(300ms);
    ASSERT_NE(sheetOrNull(), nullptr) << "the sheet never came up";
  }

  // The search starts at the shell's view because the sheet lies in the shell's sheet layer, not
  // inside the page. The result is null before it opens and after it has gone.
  app::BuySheet* sheetOrNull() {
    const auto found = testing_support::findWidgets(
        shell().view(), [](Gtk::Widget& w) { return dynamic_cast<app::BuySheet*>(&w) != nullptr; });
    return found.empty() ? nullptr : static_cast<app::BuySheet*>(found.front());
  }
  // Call this only while the sheet is up: it follows the pointer without a check, and the
  // reference does not outlive the sheet.
  const app::BuySheetState& state() { return sheetOrNull()->state(); }
  // False before open() as well, since there is no task then.
  bool sheetGone() { return shown_ && shown_->done(); }

  // The one mapped control of the sheet whose accessible name is `name`.
  Gtk::Widget& control(const Glib::ustring& name) {
    const auto found = testing_support::findWidgets(*sheetOrNull(), [&](Gtk::Widget& w) {
      // Labels are passed over because the text inside a button can carry the same accessible name
      // as the button and would make a second match.
      if (!w.get_mapped() || dynamic_cast<Gtk::Label*>(&w)) return false;
      auto accessible = w.get_accessible();
      return accessible && accessible->get_name() == name;
    });
    if (found.size() != 1) {
      ADD_FAILURE() << found.size() << " controls named \"" << name << "\" on the sheet";
      // A reference must be returned, so after recording the failure the only way out is to throw,
      // which ends the test.
      throw std::runtime_error("no single control named " + name);
    }
    return *found.front();
  }
  Gtk::Entry& couponField() {
    // The cast throws if the control with this name is not an entry.
    return dynamic_cast<Gtk::Entry&>(control(tr("purchase.coupon_hint")));
  }
  Gtk::Widget& payButton() {
    // The amount is part of the button's name, so finding the button also proves that it shows the
    // current amount. Look it up again after anything that changes the fee.
    return control(tr("purchase.pay_now", formatPriceCny(state()._payAmount())));
  }
  // Whether a mapped label of the sheet reads `text`.
  bool sheetShows(const std::string& text) {
    return !testing_support::findWidgets(*sheetOrNull(), [&](Gtk::Widget& w) {
              auto* label = dynamic_cast<Gtk::Label*>(&w);
              return label && label->get_mapped() && label->get_text() == text;
            }).empty();
  }
  void applyCoupon(const std::string& typed) {
    couponField().set_text(typed);
    click(control(tr("purchase.verify")));
    // The wait counts on the click having set couponChecking already; it ends when the panel's
    // answer has been handled.
    ASSERT_TRUE(pumpUntil([&] { return !state().couponChecking; }));
    pumpFor(20ms);
  }
  void selectPeriod(const char* labelKey) { click(control(tr(labelKey))); }
  void submitOrder() {
    click(control(tr("purchase.submit_order")));
    // The flag is also false before the submission begins, so the wait asks for at least one
    // request too. This works best on an empty list, which open() and clearReceived() leave.
    ASSERT_TRUE(pumpUntil([&] { return !panel.received().empty() && !state().submitting; }))
        << "the submission never ended";
    pumpFor(400ms);  // the order step slides in
  }

  // "METHOD path" of each request the panel received, in order.
  std::vector<std::string> requests() {
    std::vector<std::string> lines;
    for (const auto& r : panel.received()) lines.push_back(r.method + " " + r.path);
    return lines;
  }
  const demo_panel::ReceivedRequest& lastRequestTo(const std::string& path) {
    const auto& all = panel.received();
    // The search runs from the end, so after repeated calls the newest request is found. The
    // reference points into the panel's list, so use it before clearReceived().
    const auto found =
        std::find_if(all.rbegin(), all.rend(), [&](const auto& r) { return r.path == path; });
    if (found == all.rend()) throw std::runtime_error("nothing was sent to " + path);
    return *found;
  }
  bool logged(const std::string& text) {
    const auto entries = app::LogBuffer::instance().entries();
    // A part of the message is enough, because the log lines go on with details that differ from
    // run to run.
    return std::any_of(entries.begin(), entries.end(), [&](const app::LogEntry& e) {
      return e.message.find(text) != std::string::npos;
    });
  }

  LauncherInstalled installed;
  RecordingLauncher& launcher = *installed.launcher;
  std::optional<app::Task<void>> shown_;
};

// Failure messages name a table's case, not its bytes.
template <class Case>
requires requires(const Case& c) {
  c.name;
}
// The constraint limits this to types with a name member, so other parameter types keep
// GoogleTest's own printing.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// Deductions are shown with the real minus sign (U+2212) and a space; an ordinary hyphen would not
// match the label.
std::string minus(std::int64_t fen) {
  return "\u2212 " + formatPriceCny(fen);
}

TEST_F(BuySheetTest, SubmittingCancelsTheUnpaidOrderBeforeCreatingTheNewOne) {
  open(2, "month_price");
  submitOrder();
  ASSERT_EQ(state().step, 1);

  // The whole list is compared, so an extra, missing or reordered call fails. The unpaid order
  // must be found and cancelled before the save, and the detail call needs the trade number that
  // the save returned.
  EXPECT_EQ(requests(), (std::vector<std::string>{
                            "GET user/order/fetch",
                            "POST user/order/cancel",
                            "POST user/order/save",
                            "GET user/order/detail",
                            "GET user/order/getPaymentMethod",
                        }));
  EXPECT_EQ(json::parse(lastRequestTo("user/order/cancel").body),
            (json{{"trade_no", kSeededUnpaidOrder}}));
  // Comparing the whole body, not single fields, is what shows that no further key was sent.
  EXPECT_EQ(json::parse(lastRequestTo("user/order/save").body),
            (json{{"plan_id", 2}, {"period", "month_price"}}))
      << "no coupon_code without an applied coupon";
  ASSERT_TRUE(state().tradeNo.has_value());
  EXPECT_EQ(lastRequestTo("user/order/detail").query.at("trade_no"), *state().tradeNo);
  EXPECT_TRUE(logged("Fetched payment methods: [{"));

  // ¥30 less the ¥23.50 of balance the panel took; Alipay (0.6 %) first.
  EXPECT_TRUE(sheetShows(minus(2350)));
  EXPECT_TRUE(sheetShows(tr("purchase.balance_deduct")));
  EXPECT_TRUE(sheetShows(formatPriceCny(650)));
  EXPECT_EQ(state().selectedMethod, 1);
  EXPECT_TRUE(payButton().get_sensitive());
  // 0.6 percent of 650 is 3.9, which rounds to 4, so 654 is due.
  EXPECT_EQ(state()._payAmount(), 654) << "650 plus 0.6 % rounded";
}

// A second submission after a failed one finds its own unpaid order and
// cancels it too: the panel would refuse a new order otherwise.
TEST_F(BuySheetTest, AFailedSubmissionsOrderIsCancelledByTheNextOne) {
  open(2, "month_price");
  // The save still succeeds and only the detail answer has the wrong shape, so the attempt fails
  // with an order already created.
  panel.options().cannedAnswers["user/order/detail"] = json{{"data", "not an order"}};
  // The order step is not reached here, so the test clicks directly and waits for the toast
  // instead of using submitOrder().
  click(control(tr("purchase.submit_order")));
  ASSERT_TRUE(pumpUntil([&] { return toastShows(tr("purchase.order_failed")); }));
  const auto& orders = panel.demoAccount().orders;
  // Status 0 is an unpaid order. The seeded one was cancelled at the start of this attempt, so the
  // order found is the one just saved.
  const auto saved =
      std::find_if(orders.begin(), orders.end(), [](const auto& o) { return o.status == 0; });
  ASSERT_NE(saved, orders.end()) << "the order was created before its detail failed";
  // Copied, because the next submission changes the order list that the iterator points into.
  const std::string pending = saved->tradeNo;

  panel.options().cannedAnswers.clear();
  // An empty list lets submitOrder() see when the second attempt begins, and keeps the first
  // attempt's cancel call out of the last check.
  panel.clearReceived();
  submitOrder();
  EXPECT_EQ(state().step, 1);
  EXPECT_EQ(json::parse(lastRequestTo("user/order/cancel").body), (json{{"trade_no", pending}}));
}

// A row with a discount expects the coupon to be accepted. Without one it names the reason, either
// as messageKey or as panelMessage.
struct CouponCase {
  const char* name;
  int planId;
  const char* period;
  const char* typed;
  std::optional<std::int64_t> discount;  // applied, with this discount
  const char* messageKey = nullptr;      // refused, with this translated message
  const char* panelMessage = nullptr;    // refused, with the panel's own message
  bool cannedBadAnswer = false;          // the panel answers a coupon of the wrong shape
};

class CouponCheckTest : public BuySheetTest, public ::testing::WithParamInterface<CouponCase> {};

TEST_P(CouponCheckTest, ShowsTheDiscountOrTheReason) {
  const CouponCase& c = GetParam();
  if (c.cannedBadAnswer) {
    // The answer is valid JSON and a success, but it holds only a type, so the sheet itself must
    // reject it.
    panel.options().cannedAnswers["user/coupon/check"] = json{{"data", {{"type", "percent"}}}};
  }
  open(c.planId, c.period);
  applyCoupon(c.typed);

  const json sent = json::parse(lastRequestTo("user/coupon/check").body);
  // Blanks around the typed code are removed before it is sent: "  SAVE20 " goes out as "SAVE20".
  EXPECT_EQ(sent.at("code"), std::string(app::trimmed(c.typed)));
  EXPECT_EQ(sent.at("plan_id"), c.planId);
  EXPECT_EQ(state().coupon.has_value(), c.discount.has_value());
  // The expected total is worked out from the sheet's current period price, so the same check
  // serves monthly and yearly rows.
  const std::int64_t price = state()._periodFen;
  if (c.discount) {
    EXPECT_TRUE(sheetShows(tr("purchase.discount")));
    EXPECT_TRUE(sheetShows(minus(*c.discount)));
    EXPECT_TRUE(sheetShows(formatPriceCny(price - *c.discount)));
    EXPECT_FALSE(state().couponMessage.has_value());
  } else {
    EXPECT_FALSE(sheetShows(tr("purchase.discount")));
    const std::string message = c.messageKey ? tr(c.messageKey) : c.panelMessage;
    EXPECT_TRUE(sheetShows(message)) << "the reason under the field";
  }
  EXPECT_EQ(toastCount(), 0u) << "coupon failures stay inside the sheet";
}

// SAVE20 takes 20 percent of 3000, which is 600. DEMO500 is worth more than the price, so the
// discount stops at 3000 and the total at zero. YEAR15 is accepted for a year and refused for a
// month.
INSTANTIATE_TEST_SUITE_P(
    Coupons, CouponCheckTest,
    ::testing::Values(CouponCase{"percent_trimmed", 2, "month_price", "  SAVE20 ", 600},
                      CouponCase{"fixed_beyond_price", 2, "month_price", "DEMO500", 3000},
                      CouponCase{"period_limited_fits", 2, "year_price", "YEAR15", 4500},
                      CouponCase{"period_limited_refused", 2, "month_price", "YEAR15", std::nullopt,
                                 "purchase.coupon_not_applicable"},
                      CouponCase{"panel_reason_expired", 2, "month_price", "EXPIRED5", std::nullopt,
                                 nullptr, "优惠券已过期"},
                      CouponCase{"panel_reason_plan", 1, "month_price", "PREMIUM30", std::nullopt,
                                 nullptr, "该订阅无法使用此优惠码"},
                      CouponCase{"answer_of_wrong_shape", 2, "month_price", "DEMO10", std::nullopt,
                                 "purchase.coupon_invalid", nullptr, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BuySheetTest, SwitchingToAPeriodOutsideTheCouponsListRemovesTheCoupon) {
  open(2, "year_price");
  applyCoupon("YEAR15");
  ASSERT_TRUE(state().coupon.has_value());
  // The coupon stays, and its discount is worked out again from the two-year price: 8100 now.
  selectPeriod("purchase.two_years");
  EXPECT_TRUE(state().coupon.has_value()) << "two years is in the coupon's list";
  EXPECT_TRUE(sheetShows(minus(8100)));

  // Monthly is not in the coupon's list, so the coupon goes, a message says so, and the full 3000
  // is due again.
  selectPeriod("purchase.monthly");
  EXPECT_FALSE(state().coupon.has_value());
  EXPECT_TRUE(sheetShows(tr("purchase.coupon_cleared")));
  EXPECT_FALSE(sheetShows(tr("purchase.discount")));
  EXPECT_EQ(state()._periodKey, "month_price");
  EXPECT_TRUE(sheetShows(formatPriceCny(3000)));
}

TEST_F(BuySheetTest, TheOrderTakesTheCouponFieldAsItIsWhenSubmitted) {
  open(2, "month_price");
  applyCoupon("DEMO10");
  ASSERT_TRUE(state().coupon.has_value());
  // The field changes without another click on verify, so the applied coupon is still DEMO10. The
  // order must carry the trimmed text of the field, not the coupon that was checked.
  couponField().set_text(" SAVE20 ");
  submitOrder();
  EXPECT_EQ(json::parse(lastRequestTo("user/order/save").body).at("coupon_code"), "SAVE20");
}

// The demo plan 1 costs ¥15 a month, which the balance covers: the order
// total is 0, and only a fixed fee is left to pay.
struct FeeCase {
  // The method is the accessible name of its row on the sheet, which is how the test clicks it;
  // the fee is what remains on a total of zero.
  const char* name;
  const char* method;
  std::int64_t fee;
};

class ZeroTotalFeeTest : public BuySheetTest, public ::testing::WithParamInterface<FeeCase> {};

TEST_P(ZeroTotalFeeTest, AFixedFeeStillApplies) {
  const FeeCase& c = GetParam();
  open(1, "month_price");
  submitOrder();
  // The ¥15 price is below the ¥23.50 balance, so nothing is left. The fee checks below mean
  // little unless this holds.
  ASSERT_EQ(state().orderTotal(), 0);
  click(control(c.method));
  // A percentage of zero is zero, so only the fixed part counts: 0 for the percent-only method, 30
  // and 100 for the other two.
  EXPECT_EQ(state()._feeAmount(), c.fee);
  EXPECT_TRUE(payButton().get_sensitive());
  // A fee of zero must hide all three fee texts, not show them with a zero amount.
  EXPECT_EQ(sheetShows(tr("purchase.fee")), c.fee > 0);
  EXPECT_EQ(sheetShows(tr("purchase.fee_amount", formatPriceCny(c.fee))), c.fee > 0)
      << "the method's row tells its fee";
  EXPECT_EQ(sheetShows(tr("purchase.includes_fee", formatPriceCny(c.fee))), c.fee > 0);
}

INSTANTIATE_TEST_SUITE_P(Methods, ZeroTotalFeeTest,
                         ::testing::Values(FeeCase{"percent_only", "支付宝", 0},
                                           FeeCase{"fixed_and_percent", "微信支付", 30},
                                           FeeCase{"fixed_only", "USDT (TRC20)", 100}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PayCase {
  const char* name;
  int planId;
  bool opensPaymentPage;  // else the order needed no payment
};

class PayAnswerTest : public BuySheetTest, public ::testing::WithParamInterface<PayCase> {};

TEST_P(PayAnswerTest, ClosesTheSheetThenOpensThePageOrConfirms) {
  const PayCase& c = GetParam();
  open(c.planId, "month_price");
  submitOrder();
  const std::string tradeNo = state().tradeNo.value();
  click(payButton());
  ASSERT_TRUE(pumpUntil([&] {
    advance(50ms);
    return sheetGone();
  })) << "the sheet stayed open";

  EXPECT_EQ(json::parse(lastRequestTo("user/order/checkout").body),
            (json{{"trade_no", tradeNo}, {"method", 1}}));
  if (c.opensPaymentPage) {
    EXPECT_EQ(launcher.opened, std::vector<std::string>{panel.siteAddress() + "/pay/" + tradeNo});
    EXPECT_EQ(toastCount(), 0u);
  } else {
    EXPECT_TRUE(launcher.opened.empty());
    EXPECT_TRUE(toastShows(tr("purchase.pay_success")));
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, PayAnswerTest,
                         ::testing::Values(PayCase{"payment_address", 2, true},
                                           PayCase{"paid_by_balance", 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A fault makes the request itself fail, while a canned answer succeeds with content the sheet
// cannot use. A row sets one of them.
struct OrderFailureCase {
  const char* name;
  const char* path;
  std::optional<demo_panel::Fault> fault;
  std::optional<json> canned;
  const char* toastKey = nullptr;      // the screen's own text
  const char* panelMessage = nullptr;  // else the panel's message
};

class OrderFailureTest : public BuySheetTest,
                         public ::testing::WithParamInterface<OrderFailureCase> {};

TEST_P(OrderFailureTest, ToastsAndStaysOnThePlanStep) {
  const OrderFailureCase& c = GetParam();
  // The failing paths are not used by open(), so the sheet still comes up normally.
  if (c.fault) panel.options().faults[c.path] = *c.fault;
  if (c.canned) panel.options().cannedAnswers[c.path] = *c.canned;
  open(2, "month_price");
  // A coupon is applied first so that the test can see whether the user's choices survive the
  // failure.
  applyCoupon("SAVE20");
  submitOrder();

  EXPECT_TRUE(toastShows(c.toastKey ? tr(c.toastKey) : c.panelMessage));
  EXPECT_TRUE(logged("order creation failed: "));
  EXPECT_EQ(state().step, 0);
  EXPECT_TRUE(state().coupon.has_value()) << "the choices stay";
  // The button has to work again, or the user could not retry without reopening the sheet.
  EXPECT_TRUE(control(tr("purchase.submit_order")).get_sensitive());
}

// The first two rows fail at the save. In the last one the order already exists when the methods
// turn out to be an object instead of a list, and the sheet must still stay on the plan step.
INSTANTIATE_TEST_SUITE_P(
    Failures, OrderFailureTest,
    ::testing::Values(
        OrderFailureCase{"panel_refuses", "user/order/save",
                         demo_panel::Fault{.status = 400, .message = "该订阅周期无法进行购买"},
                         std::nullopt, nullptr, "该订阅周期无法进行购买"},
        OrderFailureCase{"no_trade_number", "user/order/save", std::nullopt, json{{"data", 42}},
                         "purchase.order_failed"},
        OrderFailureCase{"methods_not_a_list", "user/order/getPaymentMethod", std::nullopt,
                         json{{"data", {{"id", 1}}}}, "purchase.order_failed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BuySheetTest, AFailedCheckoutToastsAndLetsTheUserPayAgain) {
  open(2, "month_price");
  submitOrder();
  panel.options().faults["user/order/checkout"] = {.status = 400, .message = "支付网关维护中"};
  click(payButton());
  ASSERT_TRUE(pumpUntil([&] { return toastShows("支付网关维护中"); }));
  EXPECT_FALSE(sheetGone());
  EXPECT_EQ(state().step, 1);
  EXPECT_FALSE(state().paying);
  EXPECT_TRUE(payButton().get_sensitive());
  EXPECT_TRUE(launcher.opened.empty());
}

TEST_F(BuySheetTest, WithoutPaymentMethodsThereIsNothingToPayWith) {
  // Cleared before the submission, since the sheet asks for the methods after the order is saved.
  panel.state().paymentMethods.clear();
  open(2, "month_price");
  submitOrder();
  ASSERT_EQ(state().step, 1);
  EXPECT_TRUE(sheetShows(tr("purchase.no_payment_method")));
  EXPECT_FALSE(payButton().get_sensitive());
  // The button is insensitive, and the click checks that this really stops a checkout. The short
  // wait gives a wrongly sent request time to arrive before the count.
  click(payButton());
  pumpFor(100ms);
  const auto sent = requests();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "POST user/order/checkout"), 0);
}

TEST_F(BuySheetTest, AnOrderAnsweredAfterTheSheetClosedChangesNothing) {
  // The delay holds the refusal back, which leaves time to close the sheet while the save is under
  // way.
  panel.options().faults["user/order/save"] = {.delay = 300ms, .status = 400, .message = "太迟了"};
  open(2, "month_price");
  click(control(tr("purchase.submit_order")));
  // Waiting until the save is the latest request makes sure it was sent before the sheet is
  // dismissed; otherwise the late answer would never happen.
  ASSERT_TRUE(pumpUntil([&] {
    const auto sent = requests();
    return !sent.empty() && sent.back() == "POST user/order/save";
  }));
  shell().sheets().dismissTop();
  ASSERT_TRUE(pumpUntil([&] {
    advance(50ms);
    return sheetGone();
  }));
  // 600 ms is twice the panel's delay, so the refusal has arrived by the time the checks run. They
  // look only at toasts and the log, as there is no sheet left to ask.
  pumpFor(600ms);  // the refusal arrives
  EXPECT_EQ(toastCount(), 0u);
  EXPECT_FALSE(logged("order creation failed: "));
}

// The chips are listed in the order expected on the sheet, each with a translation key and the
// price as shown.
struct OfferCase {
  const char* name;
  const char* period;
  bool reset;
  std::vector<std::pair<const char*, const char*>> chips;  // label key and price, in order
};

class OfferedPeriodsTest : public BuySheetTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(OfferedPeriodsTest, ShowsOneChipPerPricedPeriod) {
  const OfferCase& c = GetParam();
  open(1, c.period, c.reset);
  std::vector<std::string> chips;
  // The search result keeps the order of the widget tree, so the comparison also covers the order
  // of the chips.
  for (Gtk::Widget* chip : testing_support::findWidgets(*sheetOrNull(), [](Gtk::Widget& w) {
         return dynamic_cast<app::PeriodChip*>(&w) != nullptr;
       })) {
    chips.push_back(app::labelTexts(*chip));
  }
  std::vector<std::string> expected;
  // Label and price are joined by one space to match the text read from a chip, such as the
  // monthly label followed by "¥15".
  for (const auto& [labelKey, price] : c.chips) expected.push_back(tr(labelKey) + " " + price);
  EXPECT_EQ(chips, expected);
}

// Both rows use plan 1. A purchase does not offer the plan's ¥10 reset price as a period, and a
// reset offers nothing else.
INSTANTIATE_TEST_SUITE_P(Sheets, OfferedPeriodsTest,
                         ::testing::Values(OfferCase{"purchase",
                                                     "month_price",
                                                     false,
                                                     {{"purchase.monthly", "¥15"},
                                                      {"purchase.quarterly", "¥42"},
                                                      {"purchase.half_yearly", "¥78"},
                                                      {"purchase.yearly", "¥148"}}},
                                           OfferCase{"traffic_reset",
                                                     "reset_price",
                                                     true,
                                                     {{"purchase.reset_traffic", "¥10"}}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace screen_test
