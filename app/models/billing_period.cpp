/*
 * Keeps the billing periods in static tables built on first use and finds labels by a linear
 * search through them. The tables hold translation keys, not translated text, so periodLabel()
 * calls tr() each time it finds a key.
 */
#include "app/models/billing_period.h"

#include <algorithm>

#include "app/platform/localization.h"

namespace app {

const std::vector<BillingPeriod>& billingPeriods() {
  static const std::vector<BillingPeriod> periods = {
      {"month_price", "monthly", "purchase.monthly"},
      {"quarter_price", "quarterly", "purchase.quarterly"},
      {"half_year_price", "half_yearly", "purchase.half_yearly"},
      {"year_price", "yearly", "purchase.yearly"},
      {"two_year_price", "two_yearly", "purchase.two_years"},
      {"three_year_price", "three_yearly", "purchase.three_years"},
      {"onetime_price", "onetime", "purchase.one_time"},
      {"reset_price", "reset_traffic", "purchase.reset_traffic"},
      {"deposit", "", "purchase.deposit"},
  };
  return periods;
}

const std::vector<std::string>& recurringPeriodKeys() {
  // Repeats the first six keys of billingPeriods(); a recurring period added to one table has to
  // be added to the other as well.
  static const std::vector<std::string> keys = {"month_price",     "quarter_price",
                                                "half_year_price", "year_price",
                                                "two_year_price",  "three_year_price"};
  return keys;
}

std::string periodLabel(std::string_view key) {
  if (key.empty()) return {};
  const auto& periods = billingPeriods();
  const auto period = std::find_if(periods.begin(), periods.end(),
                                   [&](const BillingPeriod& p) { return p.key == key; });
  // "month_price" gives the translation of "purchase.monthly", while a key such as "week_price"
  // comes back as it is.
  return period == periods.end() ? std::string(key) : tr(period->labelKey);
}

}  // namespace app
