#include "app/models/order_detail.h"

#include "app/models/json_read.h"

namespace app {

namespace {
// The lenient integer rule without its flag reading: an order amount that
// is true or false is no amount.
std::optional<std::int64_t> amountOf(const nlohmann::json& map, std::string_view key) {
  const nlohmann::json* member = memberOf(map, key);
  if (member == nullptr || member->is_boolean()) return std::nullopt;
  return _asInt(*member);
}
}  // namespace

OrderDetail OrderDetail::fromJson(const nlohmann::json& map) {
  OrderDetail detail;
  detail.totalAmount = amountOf(map, "total_amount");
  detail.balanceAmount = amountOf(map, "balance_amount");
  detail.surplusAmount = amountOf(map, "surplus_amount");
  detail.refundAmount = amountOf(map, "refund_amount");
  detail.bounus = amountOf(map, "bounus");
  detail.getAmount = amountOf(map, "get_amount");
  return detail;
}

}  // namespace app
