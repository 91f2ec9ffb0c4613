#pragma once
// One plan the panel sells (from "user/plan/fetch", and the "plan" object of
// the subscription). Amounts are fen; a plan's optional "prices" object is in
// yuan and converted on reading.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// A period a plan sells on the plans page, and its price in fen.
struct PeriodOffer {
  std::string periodKey;
  std::int64_t price = 0;
  bool operator==(const PeriodOffer&) const = default;
};

struct PlanData {
  std::int64_t id = 0;
  std::string name;
  std::string content;           // the description, shown through RichContent
  std::int64_t transferEnable = 0;  // gigabytes
  std::int64_t renew = 0;           // 1: the plan may be renewed
  std::optional<std::int64_t> monthPrice, quarterPrice, halfYearPrice, yearPrice, twoYearPrice,
      threeYearPrice, onetimePrice, resetPrice;

  static PlanData fromJson(const nlohmann::json& map);

  // The price of a period key ("month_price" … "reset_price"); absent for
  // other keys.
  std::optional<std::int64_t> priceOf(std::string_view periodKey) const;
  // At least one of the six recurring prices is present (even 0).
  bool isRecurring() const;

  // Month … three years and one-time, in that order, where the price is
  // present and above 0 (a traffic reset is never offered with a plan).
  std::vector<PeriodOffer> offeredPeriods() const;
  // The cheapest of them; the earlier period on a tie; none without any.
  std::optional<PeriodOffer> cheapestOffer() const;
};

}  // namespace app
