#include "app/models/order_detail.h"

#include "app/models/json_read.h"

namespace app {

OrderDetail OrderDetail::fromJson(const nlohmann::json& map) {
  OrderDetail detail;
  detail.totalAmount = _asAmount(map, "total_amount");
  detail.balanceAmount = _asAmount(map, "balance_amount");
  detail.surplusAmount = _asAmount(map, "surplus_amount");
  detail.refundAmount = _asAmount(map, "refund_amount");
  detail.bounus = _asAmount(map, "bounus");
  detail.getAmount = _asAmount(map, "get_amount");
  return detail;
}

}  // namespace app
