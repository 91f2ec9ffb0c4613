#include "app/models/payment_data.h"

#include "app/models/decimal_number.h"
#include "app/models/json_read.h"

namespace app {

namespace {
// Panels store fees as numbers or as numeric texts.
std::optional<double> feeOf(const nlohmann::json& map, std::string_view key) {
  const nlohmann::json* member = memberOf(map, key);
  if (member == nullptr || member->is_null()) return std::nullopt;
  if (member->is_number()) return member->get<double>();
  return parseDecimalNumber(textOf(*member));
}
}  // namespace

PaymentData PaymentData::fromJson(const nlohmann::json& map) {
  PaymentData method;
  method.id = integerOrMissing(map, "id").value_or(0);
  method.name = textOf(map, "name");
  method.handlingFeeFixed = feeOf(map, "handling_fee_fixed");
  method.handlingFeePercent = feeOf(map, "handling_fee_percent");
  return method;
}

std::int64_t PaymentData::totalFee(std::int64_t amount) const {
  const double fee = static_cast<double>(amount) * handlingFeePercent.value_or(0) / 100 +
                     handlingFeeFixed.value_or(0);
  // A fee beyond any amount (a panel's typo) counts as none rather than
  // wrapping around.
  return roundHalfAwayFromZero(fee).value_or(0);
}

}  // namespace app
