/*
 * Reads the answer of a coupon check and works out the discount in whole fen.
 */
#include "app/models/coupon_data.h"

#include <algorithm>

#include "app/models/decimal_number.h"
#include "app/models/json_read.h"

namespace app {

CouponData CouponData::fromJson(const nlohmann::json& map) {
  CouponData coupon;
  coupon.type = integerOrMissing(map, "type").value_or(1);
  // Checked first: anything but a number fails the record.
  if (numberOrMissing(map, "value")) coupon.value = _asInt(map, "value");
  const nlohmann::json* periods = memberOf(map, "limit_period");
  if (periods != nullptr && periods->is_array()) {
    // An empty array gives a present but empty list, which is distinct from the absent list that
    // means every period.
    std::vector<std::string> keys;
    for (const nlohmann::json& period : *periods) keys.push_back(textOf(period));
    coupon.limitPeriod = std::move(keys);
  }
  return coupon;
}

std::int64_t CouponData::discountAmount(std::int64_t amount) const {
  if (!value) return 0;
  // Capped at the amount: 500 off 300 gives 300.
  if (type == 1) return std::min(*value, amount);
  // 15 percent of 1999 fen is 299.85, which rounds to 300.
  const double percentOff = static_cast<double>(amount) * static_cast<double>(*value) / 100;
  return roundHalfAwayFromZero(percentOff).value_or(0);
}

}  // namespace app
