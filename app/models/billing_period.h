#pragma once
// The billing periods: their keys (the plan's price keys and the orders'
// "period" values), their alternative keys in a plan's "prices" object and
// the translation keys of their labels.
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct BillingPeriod {
  std::string key;       // "month_price" …
  std::string altKey;    // "monthly" …; empty for "deposit"
  std::string labelKey;  // "purchase.monthly" …
};

// In order: the six recurring periods, one-time, traffic reset, deposit.
const std::vector<BillingPeriod>& billingPeriods();
// The six recurring period keys, shortest first.
const std::vector<std::string>& recurringPeriodKeys();
// The translated label of a period key; a key not in the table unchanged,
// an empty key "".
std::string periodLabel(std::string_view key);

}  // namespace app
