#include "app/models/order_record.h"

#include <glib.h>

#include "app/models/json_read.h"

namespace app {

namespace {

std::int64_t amountOf(const nlohmann::json& map, std::string_view key) {
  return _asAmount(map, key).value_or(0);
}

}  // namespace

OrderRecord OrderRecord::fromJson(const nlohmann::json& map) {
  OrderRecord order;
  order.tradeNo = textOf(map, "trade_no");
  if (const nlohmann::json* status = memberOf(map, "status"); status && !status->is_null()) {
    order.status = status->is_number_integer() || status->is_number_unsigned()
                       ? _asInt(*status).value_or(kUnknownStatus)
                       : kUnknownStatus;
  }
  order.totalAmount = amountOf(map, "total_amount");
  order.createdAt = std::max<std::int64_t>(0, amountOf(map, "created_at"));
  order.period = textOf(map, "period");
  if (const nlohmann::json* plan = memberOf(map, "plan"); plan && plan->is_object()) {
    order.hasPlan = true;
    order.planName = textOf(*plan, "name");
    order.planTransferGb = amountOf(*plan, "transfer_enable");
    if (!order.period.empty()) order.planPrice = _asAmount(*plan, order.period);
  }
  order.balanceAmount = amountOf(map, "balance_amount");
  order.surplusAmount = amountOf(map, "surplus_amount");
  order.refundAmount = amountOf(map, "refund_amount");
  order.discountAmount = amountOf(map, "discount_amount");
  order.bounus = amountOf(map, "bounus");
  order.getAmount = amountOf(map, "get_amount");
  return order;
}

OrderStatusLook orderStatusLook(std::int64_t status) {
  switch (status) {
    case 0:
      return {"orders.status_pending", OrderTone::Pending, OrderTone::Pending, "schedule"};
    case 1:
      return {"orders.status_paid", OrderTone::Primary, OrderTone::Blue, "payment"};
    case 2:
      return {"orders.status_cancelled", OrderTone::Grey, OrderTone::Grey, "cancel"};
    case 3:
      return {"orders.status_paid", OrderTone::Green, OrderTone::Green, "check_circle"};
    case 4:
      return {"orders.status_paid", OrderTone::Purple, OrderTone::Purple, "monetization_on"};
    default:
      return {"orders.status_pending", OrderTone::Grey, OrderTone::Grey, "help_outline"};
  }
}

std::string formatOrderTime(std::int64_t seconds) {
  if (seconds <= 0) return {};
  GDateTime* utc = g_date_time_new_from_unix_utc(seconds);
  if (utc == nullptr) return {};  // beyond the calendar GLib knows
  GDateTime* local = g_date_time_to_local(utc);
  g_date_time_unref(utc);
  if (local == nullptr) return {};
  gchar* text = g_date_time_format(local, "%Y-%m-%d %H:%M");
  g_date_time_unref(local);
  std::string result = text ? text : "";
  g_free(text);
  return result;
}

}  // namespace app
