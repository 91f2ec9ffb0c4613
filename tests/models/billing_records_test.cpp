// The store's records as read from the panel, the two money calculations on
// them, the billing-period labels and the two money texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "app/models/billing_period.h"
#include "app/models/coupon_data.h"
#include "app/models/money_format.h"
#include "app/models/order_detail.h"
#include "app/models/payment_data.h"
#include "app/models/plan_data.h"
#include "app/platform/format_error.h"
#include "app/platform/localization.h"

namespace app {
namespace {

using nlohmann::json;
using Fen = std::optional<std::int64_t>;

// --- Plan prices -------------------------------------------------------------

struct PlanPriceCase {
  // Becomes part of the test's name through the generator below, so it may hold only letters and
  // digits and must be unique in its suite.
  std::string name;
  json plan;
  // The expected price in fen; nullopt means no price, which differs from a price of 0.
  Fen monthly;
};

class PlanPriceTest : public ::testing::TestWithParam<PlanPriceCase> {};

// The field and the lookup by key must give the same answer, so both are checked for each case.
TEST_P(PlanPriceTest, ReadsTheMonthlyPrice) {
  const PlanData plan = PlanData::fromJson(GetParam().plan);
  EXPECT_EQ(plan.monthPrice, GetParam().monthly);
  EXPECT_EQ(plan.priceOf("month_price"), GetParam().monthly);
}

// A top-level price is in fen and a real number is truncated: 12.7 gives 12. A price under
// "prices" is in yuan, times 100 and rounded: "9.99" gives 999, and "0.005" is 0.5 fen and gives
// 1. The top level wins whenever it can be read, even as 0; null or unreadable text there falls
// through to "prices". Flags, infinity and amounts too large to hold give no price.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanPriceTest,
    ::testing::Values(
        PlanPriceCase{"topLevelFen", {{"month_price", 1000}}, 1000},
        PlanPriceCase{"topLevelText", {{"month_price", "1500"}}, 1500},
        PlanPriceCase{"topLevelRealTruncated", {{"month_price", 12.7}}, 12},
        PlanPriceCase{"topLevelZeroStaysZero", {{"month_price", 0}}, 0},
        PlanPriceCase{"yuanTextConverted", {{"prices", {{"monthly", "9.99"}}}}, 999},
        PlanPriceCase{"yuanNumberConverted", {{"prices", {{"monthly", 15}}}}, 1500},
        PlanPriceCase{"yuanHalfFenRoundsAwayFromZero", {{"prices", {{"monthly", "0.005"}}}}, 1},
        PlanPriceCase{"yuanPaddedText", {{"prices", {{"monthly", " 2.5 "}}}}, 250},
        PlanPriceCase{"yuanUnparsable", {{"prices", {{"monthly", "abc"}}}}, std::nullopt},
        PlanPriceCase{"yuanInfinityIsNoPrice", {{"prices", {{"monthly", "inf"}}}}, std::nullopt},
        PlanPriceCase{"yuanBeyondAnyAmount", {{"prices", {{"monthly", "1e300"}}}}, std::nullopt},
        PlanPriceCase{"yuanFlag", {{"prices", {{"monthly", true}}}}, std::nullopt},
        PlanPriceCase{"yuanMissingKey", {{"prices", {{"yearly", 10}}}}, std::nullopt},
        PlanPriceCase{"pricesNotAnObject", {{"prices", json::array({9})}}, std::nullopt},
        PlanPriceCase{"topLevelWinsOverPrices",
                      {{"month_price", 1000}, {"prices", {{"monthly", "9.99"}}}},
                      1000},
        PlanPriceCase{"nullTopLevelFallsBackToPrices",
                      {{"month_price", nullptr}, {"prices", {{"monthly", "3"}}}},
                      300},
        PlanPriceCase{"unparsableTopLevelFallsBackToPrices",
                      {{"month_price", "n/a"}, {"prices", {{"monthly", 4}}}},
                      400},
        PlanPriceCase{"nothing", json::object(), std::nullopt}),
    [](const auto& info) { return info.param.name; });

// Gives each of the eight prices a different value, so a key wired to the wrong field shows up.
TEST(PlanDataTest, EachPeriodReadsItsOwnKeyAndItsOwnAlternative) {
  // The last three come from "prices", in yuan, under names that differ from the top-level keys:
  // "0.06" becomes 6 fen, "0.07" 7 and "0.1" 10. Rounding matters, because 0.07 * 100 is not
  // exactly 7 in binary floating point.
  const json object = {{"quarter_price", 1},     {"half_year_price", 2}, {"year_price", 3},
                       {"two_year_price", 4},    {"reset_price", 8},
                       {"prices", {{"three_yearly", "0.06"}, {"onetime", "0.07"}, {"monthly", "0.1"}}}};
  const PlanData plan = PlanData::fromJson(object);
  EXPECT_EQ(plan.monthPrice, 10);
  EXPECT_EQ(plan.quarterPrice, 1);
  EXPECT_EQ(plan.halfYearPrice, 2);
  EXPECT_EQ(plan.yearPrice, 3);
  EXPECT_EQ(plan.twoYearPrice, 4);
  EXPECT_EQ(plan.threeYearPrice, 6);
  EXPECT_EQ(plan.onetimePrice, 7);
  EXPECT_EQ(plan.resetPrice, 8);
  EXPECT_EQ(plan.priceOf("reset_price"), 8);
  // A key that is not a plan price gives no price and no error.
  EXPECT_EQ(plan.priceOf("deposit"), std::nullopt);
}

// Text and numbers are converted into each other, null text becomes empty, 100.9 is truncated to
// 100 and a flag counts as 1.
TEST(PlanDataTest, OtherFieldsAreLenient) {
  const PlanData plan = PlanData::fromJson(
      {{"id", "7"}, {"name", 12}, {"content", nullptr}, {"transfer_enable", 100.9}, {"renew", true}});
  EXPECT_EQ(plan.id, 7);
  EXPECT_EQ(plan.name, "12");
  EXPECT_EQ(plan.content, "");
  EXPECT_EQ(plan.transferEnable, 100);
  EXPECT_EQ(plan.renew, 1);

  // Unreadable or absent values fall back to 0 and nothing throws, unlike the id of a payment
  // method further down.
  const PlanData empty = PlanData::fromJson({{"id", "x"}, {"transfer_enable", json::array()}});
  EXPECT_EQ(empty.id, 0);
  EXPECT_EQ(empty.transferEnable, 0);
  EXPECT_EQ(empty.renew, 0);
}

// One plan and whether it counts as recurring; the name serves as the test name.
struct RecurringCase {
  std::string name;
  json plan;
  bool recurring;
};

class PlanKindTest : public ::testing::TestWithParam<RecurringCase> {};

// Presence decides here, not the amount, which is where this differs from the offers below.
TEST_P(PlanKindTest, RecurringWhenAnyRecurringPriceIsPresent) {
  EXPECT_EQ(PlanData::fromJson(GetParam().plan).isRecurring(), GetParam().recurring);
}

// A monthly price of 0 makes a plan recurring, while null does not. One-time and reset prices do
// not count, however high, and a price found only under "prices" counts like a top-level one.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanKindTest,
    ::testing::Values(
        RecurringCase{"threeYearOnly", {{"three_year_price", 100}}, true},
        RecurringCase{"zeroMonthlyCounts", {{"month_price", 0}}, true},
        RecurringCase{"fromPricesObject", {{"prices", {{"half_yearly", 5}}}}, true},
        RecurringCase{"oneTimeAndResetOnly", {{"onetime_price", 100}, {"reset_price", 50}}, false},
        RecurringCase{"nullRecurringPrices", {{"month_price", nullptr}, {"onetime_price", 1}}, false},
        RecurringCase{"noPrices", json::object(), false}),
    [](const auto& info) { return info.param.name; });

// A plan with the period keys it should offer, in order, and the cheapest of them.
struct OfferCase {
  std::string name;
  json plan;
  std::vector<std::string> offered;
  // nullopt when the plan offers nothing.
  std::optional<PeriodOffer> cheapest;
};

class PlanOfferTest : public ::testing::TestWithParam<OfferCase> {};

// Compares the offers as a list, so their order is checked as well as their presence.
TEST_P(PlanOfferTest, OffersPositivePricesOfTheSevenPlanPeriods) {
  const PlanData plan = PlanData::fromJson(GetParam().plan);
  std::vector<std::string> offered;
  for (const PeriodOffer& offer : plan.offeredPeriods()) offered.push_back(offer.periodKey);
  EXPECT_EQ(offered, GetParam().offered);
  EXPECT_EQ(plan.cheapestOffer(), GetParam().cheapest);
}

// Only prices above 0 are offered, and a reset price is left out whatever its amount. Offers
// follow the order of the billing periods: in the third case quarter_price comes before
// onetime_price, which sorting by name would reverse. The cheapest offer is the lowest price, 900
// among 1000, 900 and 950; at equal prices the earlier period stays, so month_price wins over
// year_price at 1000.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanOfferTest,
    ::testing::Values(
        OfferCase{"freeOneTimeAndAResetSellNothing",
                  {{"onetime_price", 0}, {"reset_price", 500}}, {}, std::nullopt},
        OfferCase{"tieKeepsTheEarlierPeriod",
                  {{"year_price", 1000}, {"month_price", 1000}},
                  {"month_price", "year_price"},
                  PeriodOffer{"month_price", 1000}},
        OfferCase{"laterCheaperPeriodWins",
                  {{"month_price", 1000}, {"quarter_price", 900}, {"onetime_price", 950}},
                  {"month_price", "quarter_price", "onetime_price"},
                  PeriodOffer{"quarter_price", 900}},
        OfferCase{"negativePriceIsNotOffered",
                  {{"month_price", -5}, {"three_year_price", 7000}},
                  {"three_year_price"},
                  PeriodOffer{"three_year_price", 7000}},
        OfferCase{"oneTimeOnly", {{"prices", {{"onetime", "25"}}}}, {"onetime_price"},
                  PeriodOffer{"onetime_price", 2500}}),
    [](const auto& info) { return info.param.name; });

// --- Orders ------------------------------------------------------------------

TEST(OrderDetailTest, AmountsFollowTheOrderAmountRule) {
  // Numbers are truncated, so 99.9 gives 99, and text is read when it holds an integer: "250"
  // works, "1.5" gives no amount.
  const OrderDetail detail = OrderDetail::fromJson({{"total_amount", 1000},
                                                    {"balance_amount", "250"},
                                                    {"surplus_amount", 99.9},
                                                    {"refund_amount", true},
                                                    {"bounus", "1.5"},
                                                    {"get_amount", nullptr}});
  EXPECT_EQ(detail.totalAmount, 1000);
  EXPECT_EQ(detail.balanceAmount, 250);
  EXPECT_EQ(detail.surplusAmount, 99);
  EXPECT_EQ(detail.refundAmount, std::nullopt) << "a flag is no amount";
  EXPECT_EQ(detail.bounus, std::nullopt);
  EXPECT_EQ(detail.getAmount, std::nullopt);
  // Something that is not an object reads as an order without amounts instead of failing.
  EXPECT_EQ(OrderDetail::fromJson(json::array()).totalAmount, std::nullopt);
}

// --- Payment methods -----------------------------------------------------------

struct FeeCase {
  // Test name, unique in the suite and made of letters and digits.
  std::string name;
  json method;
  // The order amount in fen, on which the percentage is taken.
  std::int64_t amount;
  std::int64_t fee;
};

class HandlingFeeTest : public ::testing::TestWithParam<FeeCase> {};

// The fee is amount * percent / 100 plus the fixed part, in fen, rounded to a whole fen.
TEST_P(HandlingFeeTest, PercentOfTheAmountPlusTheFixedFeeRounded) {
  EXPECT_EQ(PaymentData::fromJson(GetParam().method).totalFee(GetParam().amount), GetParam().fee);
}

// First case: 10000 * 0.6 / 100 = 60, plus 50 makes 110. Half a fen rounds up: 100 * 2.5 / 100 =
// 2.5 gives 3. Both parts may come as text. A part that is missing, null or unreadable adds
// nothing, and a fee too large to be an amount, such as "1e300", counts as no fee at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandlingFeeTest,
    ::testing::Values(
        FeeCase{"percentAndFixed", {{"handling_fee_percent", 0.6}, {"handling_fee_fixed", 50}}, 10000, 110},
        FeeCase{"percentAsText", {{"handling_fee_percent", "1.5"}}, 2000, 30},
        FeeCase{"halfFenRoundsUp", {{"handling_fee_percent", 2.5}}, 100, 3},
        FeeCase{"fixedAsText", {{"handling_fee_fixed", "80"}}, 500, 80},
        FeeCase{"unparsableTextIsNoFee", {{"handling_fee_percent", "abc"}}, 2000, 0},
        FeeCase{"nullIsNoFee", {{"handling_fee_percent", nullptr}, {"handling_fee_fixed", nullptr}}, 2000, 0},
        FeeCase{"absurdFeeIsNone", {{"handling_fee_fixed", "1e300"}}, 2000, 0},
        FeeCase{"noFees", json::object(), 2000, 0}),
    [](const auto& info) { return info.param.name; });

TEST(PaymentDataTest, ReadsIdNameAndFees) {
  const PaymentData method = PaymentData::fromJson(
      {{"id", 3}, {"name", "Alipay"}, {"handling_fee_fixed", "12"}, {"handling_fee_percent", nullptr}});
  EXPECT_EQ(method.id, 3);
  EXPECT_EQ(method.name, "Alipay");
  // Text is turned into a number while reading, and null stays absent instead of becoming 0.
  EXPECT_EQ(method.handlingFeeFixed, 12.0);
  EXPECT_EQ(method.handlingFeePercent, std::nullopt);
  // A missing id reads as 0; only an id that is present with the wrong type is an error.
  EXPECT_EQ(PaymentData::fromJson({{"name", "x"}}).id, 0);
}

// Stricter than a plan, whose id "7" is accepted as text: here even "3" throws, as do a real
// number, a flag and an array.
TEST(PaymentDataTest, AnIdThatIsNotAnIntegerFailsTheRead) {
  for (const json& id : {json("3"), json(3.5), json(true), json::array()}) {
    EXPECT_THROW(PaymentData::fromJson({{"id", id}}), FormatError) << id.dump();
  }
}

// --- Coupons -----------------------------------------------------------------

struct DiscountCase {
  // Test name, unique in the suite and made of letters and digits.
  std::string name;
  json coupon;
  // The price before the discount, in fen.
  std::int64_t amount;
  // The amount taken off, not the price that remains.
  std::int64_t discount;
};

class DiscountTest : public ::testing::TestWithParam<DiscountCase> {};

// The discount depends on the coupon's type: 1 takes off a fixed number of fen, another type takes
// a percentage of the amount.
TEST_P(DiscountTest, Discounts) {
  EXPECT_EQ(CouponData::fromJson(GetParam().coupon).discountAmount(GetParam().amount),
            GetParam().discount);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DiscountTest,
    ::testing::Values(
        DiscountCase{"fixedNeverExceedsTheAmount", {{"type", 1}, {"value", 5000}}, 3000, 3000},
        DiscountCase{"fixedBelowTheAmount", {{"type", 1}, {"value", 500}}, 3000, 500},
        DiscountCase{"withoutTypeIsFixed", {{"value", 700}}, 3000, 700},
        DiscountCase{"percentRounded", {{"type", 2}, {"value", 15}}, 1999, 300},
        DiscountCase{"percentHalfFenRoundsUp", {{"type", 2}, {"value", 15}}, 1990, 299},
        DiscountCase{"anyOtherTypeIsPercent", {{"type", 7}, {"value", 50}}, 999, 500},
        DiscountCase{"realValueTruncated", {{"type", 2}, {"value", 10.9}}, 1000, 100},
        DiscountCase{"noValue", {{"type", 1}}, 3000, 0},
        DiscountCase{"nullValue", {{"type", 2}, {"value", nullptr}}, 3000, 0}),
    [](const auto& info) { return info.param.name; });

TEST(CouponDataTest, ReadsTypeValueAndLimitPeriods) {
  const CouponData coupon = CouponData::fromJson(
      {{"type", 2}, {"value", 20}, {"limit_period", json::array({"month_price", 12, nullptr})}});
  EXPECT_EQ(coupon.type, 2);
  EXPECT_EQ(coupon.value, 20);
  // Has to stop on failure, because the next line dereferences the optional.
  ASSERT_TRUE(coupon.limitPeriod.has_value());
  // Entries that are not text are converted, not dropped: 12 becomes "12" and null an empty
  // string, so the list keeps its length.
  EXPECT_EQ(*coupon.limitPeriod, (std::vector<std::string>{"month_price", "12", ""}));

  const CouponData anyPeriod = CouponData::fromJson({{"limit_period", "month_price"}});
  // A missing type reads as 1, the fixed kind.
  EXPECT_EQ(anyPeriod.type, 1);
  EXPECT_FALSE(anyPeriod.limitPeriod.has_value()) << "not a list: fits every period";
}

// A coupon does not convert text: "1" and "500" throw, though a plan would accept such numbers. A
// real number is refused as a type, while as a value it is truncated.
TEST(CouponDataTest, WrongTypesFailTheRead) {
  EXPECT_THROW(CouponData::fromJson({{"type", "1"}}), FormatError);
  EXPECT_THROW(CouponData::fromJson({{"type", 1.5}}), FormatError);
  EXPECT_THROW(CouponData::fromJson({{"value", "500"}}), FormatError);
  EXPECT_THROW(CouponData::fromJson({{"value", false}}), FormatError);
}

// --- Periods and money texts ---------------------------------------------------

TEST(BillingPeriodTest, LabelsKnownKeysAndShowsOthersUnchanged) {
  // Compared with tr() of the label's key, not with fixed words, so the test does not depend on
  // the language in use.
  EXPECT_EQ(periodLabel("month_price"), tr("purchase.monthly"));
  EXPECT_EQ(periodLabel("two_year_price"), tr("purchase.two_years"));
  EXPECT_EQ(periodLabel("reset_price"), tr("purchase.reset_traffic"));
  EXPECT_EQ(periodLabel("deposit"), tr("purchase.deposit"));
  // A key without a label comes back as it is, so a new period still shows something; the empty
  // key gives empty text.
  EXPECT_EQ(periodLabel("weekly_price"), "weekly_price");
  EXPECT_EQ(periodLabel(""), "");
}

TEST(BillingPeriodTest, RecurringKeysAreTheFirstSixPeriodsInOrder) {
  const auto& periods = billingPeriods();
  const auto& recurring = recurringPeriodKeys();
  // Stops on a wrong size before the loop compares the two lists index by index.
  ASSERT_EQ(recurring.size(), 6u);
  // Same keys at the same positions, so reordering the period table also changes what counts as
  // recurring.
  for (std::size_t i = 0; i < recurring.size(); ++i) EXPECT_EQ(recurring[i], periods[i].key);
  // Index 6, right after the six recurring ones, is the one-time price.
  EXPECT_EQ(periods[6].key, "onetime_price");
}

struct MoneyCase {
  // 100 fen make one yuan.
  std::int64_t fen;
  // Leaves the decimals out for whole yuan and otherwise shows both.
  std::string shortForm;
  std::string twoDecimals;
};

class MoneyFormatTest : public ::testing::TestWithParam<MoneyCase> {};

// Runs both formatters on the same amount; they differ only where the fen part is zero.
TEST_P(MoneyFormatTest, ShowsYuan) {
  EXPECT_EQ(formatPriceCny(GetParam().fen), GetParam().shortForm);
  EXPECT_EQ(formatPriceTwoDecimals(GetParam().fen), GetParam().twoDecimals);
}

// 1000 gives "¥10" or "¥10.00", while 1050 keeps its last zero in both forms. 1005 needs a leading
// zero in the fen part: "10.05", not "10.5". The minus sign stands after the currency sign.
// INT64_MIN has no positive counterpart in 64 bits, so simply negating the amount before
// formatting would overflow.
INSTANTIATE_TEST_SUITE_P(Cases, MoneyFormatTest,
                         ::testing::Values(MoneyCase{0, "¥0", "¥0.00"}, MoneyCase{1, "¥0.01", "¥0.01"},
                                           MoneyCase{1000, "¥10", "¥10.00"},
                                           MoneyCase{1050, "¥10.50", "¥10.50"},
                                           MoneyCase{1005, "¥10.05", "¥10.05"},
                                           MoneyCase{-1050, "¥-10.50", "¥-10.50"},
                                           MoneyCase{INT64_MIN, "¥-92233720368547758.08",
                                                     "¥-92233720368547758.08"},
                                           MoneyCase{123456789900, "¥1234567899",
                                                     "¥1234567899.00"}));

TEST(MoneyTest, SumsHoldAtTheLimitsInsteadOfWrapping) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  EXPECT_EQ(addFen(650, 4), 654);
  EXPECT_EQ(addFen(kMax - 10, 654), kMax) << "an order total near the limit plus its fee";
  EXPECT_EQ(addFen(kMin + 1, -5), kMin);
  EXPECT_EQ(addFen(kMax, -1), kMax - 1);
}

}  // namespace
}  // namespace app
