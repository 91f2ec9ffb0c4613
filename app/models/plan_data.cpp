/*
 * Turns a plan record from JSON into prices in fen and answers questions about them. fromJson
 * walks billingPeriods() and stores each price through the member pointer that priceField gives
 * for the period's key; priceOf reads back through the same mapping, so reading and lookup cannot
 * disagree. isRecurring and offeredPeriods ask priceOf, and cheapestOffer picks from what
 * offeredPeriods returns.
 */
#include "app/models/plan_data.h"

#include "app/models/billing_period.h"
#include "app/models/decimal_number.h"
#include "app/models/json_read.h"

namespace app {

namespace {

// A price in the "prices" object, in yuan (a number or a numeric text).
std::optional<std::int64_t> _yuanToFen(const nlohmann::json& value) {
  const std::optional<double> yuan = parseDecimalNumber(textOf(value));
  if (!yuan) return std::nullopt;
  // Rounding matters because 0.29 * 100 is slightly below 29 in binary; truncating would lose a
  // fen.
  return roundHalfAwayFromZero(*yuan * 100);
}

// The plan's own key in fen wins; else the period's entry in "prices".
std::optional<std::int64_t> priceFrom(const nlohmann::json& map, const BillingPeriod& period) {
  // A null or unparsable text is absent here and falls through to "prices"; a 0 is present and
  // wins.
  if (auto fen = _asInt(map, period.key)) return fen;
  const nlohmann::json* prices = memberOf(map, "prices");
  if (prices == nullptr || !prices->is_object()) return std::nullopt;
  const nlohmann::json* yuan = memberOf(*prices, period.altKey);
  return yuan ? _yuanToFen(*yuan) : std::nullopt;
}

// Keys outside these eight give a null member pointer, which callers must test before using it.
std::optional<std::int64_t> PlanData::*priceField(std::string_view key) {
  if (key == "month_price") return &PlanData::monthPrice;
  if (key == "quarter_price") return &PlanData::quarterPrice;
  if (key == "half_year_price") return &PlanData::halfYearPrice;
  if (key == "year_price") return &PlanData::yearPrice;
  if (key == "two_year_price") return &PlanData::twoYearPrice;
  if (key == "three_year_price") return &PlanData::threeYearPrice;
  if (key == "onetime_price") return &PlanData::onetimePrice;
  if (key == "reset_price") return &PlanData::resetPrice;
  return nullptr;
}

}  // namespace

PlanData PlanData::fromJson(const nlohmann::json& map) {
  PlanData plan;
  plan.id = _asInt(map, "id").value_or(0);
  plan.name = textOf(map, "name");
  plan.content = textOf(map, "content");
  plan.transferEnable = _asInt(map, "transfer_enable").value_or(0);
  plan.renew = _asInt(map, "renew").value_or(0);
  for (const BillingPeriod& period : billingPeriods()) {
    if (auto field = priceField(period.key)) plan.*field = priceFrom(map, period);
  }
  return plan;
}

std::optional<std::int64_t> PlanData::priceOf(std::string_view periodKey) const {
  const auto field = priceField(periodKey);
  return field ? this->*field : std::nullopt;
}

bool PlanData::isRecurring() const {
  for (const std::string& key : recurringPeriodKeys()) {
    if (priceOf(key)) return true;
  }
  return false;
}

std::vector<PeriodOffer> PlanData::offeredPeriods() const {
  std::vector<PeriodOffer> offers;
  // The break relies on billingPeriods() listing every plan term before "reset_price".
  for (const BillingPeriod& period : billingPeriods()) {
    if (period.key == "reset_price") break;  // the periods after one-time are no plan terms
    const auto price = priceOf(period.key);
    if (price && *price > 0) offers.push_back({period.key, *price});
  }
  return offers;
}

std::optional<PeriodOffer> PlanData::cheapestOffer() const {
  std::optional<PeriodOffer> cheapest;
  // The strict comparison keeps the first of equal prices: of 1000, 900, 900 the second entry is
  // returned.
  for (PeriodOffer& offer : offeredPeriods()) {
    if (!cheapest || offer.price < cheapest->price) cheapest = std::move(offer);
  }
  return cheapest;
}

}  // namespace app
