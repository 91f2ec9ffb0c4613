/*
 * Builds the JSON for plans, orders, payment methods and coupons from the panel's records without
 * changing them. The panel kind affects just the layout of a plan's prices; orderObject() hands it
 * on to planObject(), so an embedded plan looks like a listed one. Unset optional values are sent
 * as null, but an order whose plan cannot be found has no "plan" key at all.
 */
#include "tools/demo_panel/billing_views.h"

#include <map>

namespace demo_panel {
namespace {

using nlohmann::json;

// Built once on first use, so the returned reference stays valid. A price key added to plans needs
// an entry here too, since the lookup in planObject() throws on an unknown key.
const std::map<std::string, std::string>& xboardPeriodNames() {
  static const std::map<std::string, std::string> names = {
      {"month_price", "monthly"},         {"quarter_price", "quarterly"},
      {"half_year_price", "half_yearly"}, {"year_price", "yearly"},
      {"two_year_price", "two_yearly"},   {"three_year_price", "three_yearly"},
      {"onetime_price", "onetime"},       {"reset_price", "reset_traffic"}};
  return names;
}

// Whole amounts stay JSON integers: 1000 fen gives 10, while 1050 gives 10.5. Dividing as double
// throughout would print 10.0.
json yuan(Fen fen) {
  if (fen % 100 == 0) return fen / 100;
  return static_cast<double>(fen) / 100.0;
}

}  // namespace

json planObject(const Plan& plan, PanelKind kind) {
  json object = {{"id", plan.id},
                 {"group_id", 1},
                 {"name", plan.name},
                 {"content", plan.content},
                 {"transfer_enable", plan.transferGb},
                 {"device_limit", plan.deviceLimit},
                 {"speed_limit", nullptr},
                 {"show", plan.show ? 1 : 0},
                 {"sort", plan.sort},
                 {"renew", plan.renew ? 1 : 0},
                 {"capacity_limit", nullptr}};
  if (kind == PanelKind::XBoard) {
    // An explicit object, so a plan without prices answers {} and not null.
    json prices = json::object();
    for (const auto& [key, fen] : plan.prices) prices[xboardPeriodNames().at(key)] = yuan(fen);
    object["prices"] = prices;
    return object;
  }
  // Walks the fixed key list, not the plan's own prices, so each key is present: a plan with just
  // month_price at 1000 sends 1000 there and null under the other seven. A price under a key
  // outside the list is not sent.
  for (const char* key : kPriceKeys) {
    const auto price = plan.prices.find(key);
    object[key] = price == plan.prices.end() ? json(nullptr) : json(price->second);
  }
  return object;
}

// The amounts and the period go out as stored, whatever the kind.
json orderObject(const PanelState& state, const Order& order, PanelKind kind) {
  json object = {{"trade_no", order.tradeNo},
                 {"plan_id", order.planId},
                 {"period", order.period},
                 {"status", order.status},
                 {"type", order.type},
                 {"total_amount", order.totalAmount},
                 {"balance_amount", order.balanceAmount},
                 {"surplus_amount", order.surplusAmount},
                 {"refund_amount", order.refundAmount},
                 {"discount_amount", order.discountAmount},
                 {"handling_amount", order.handlingAmount},
                 {"bounus", order.bounus},
                 {"get_amount", order.getAmount},
                 {"coupon_id", order.couponId ? json(*order.couponId) : json(nullptr)},
                 {"payment_id", order.paymentId ? json(*order.paymentId) : json(nullptr)},
                 {"commission_status", 0},
                 {"created_at", order.createdAt},
                 {"updated_at", order.updatedAt}};
  if (const Plan* plan = state.findPlan(order.planId)) object["plan"] = planObject(*plan, kind);
  return object;
}

json paymentMethodObject(const PaymentMethod& method) {
  // nlohmann::json reads a list of pairs that each start with a string as an object, so every
  // entry must keep that shape.
  return {{"id", method.id},
          {"name", method.name},
          {"payment", method.payment},
          {"icon", nullptr},
          {"handling_fee_fixed", method.handlingFeeFixed},
          {"handling_fee_percent", method.handlingFeePercent}};
}

json couponObject(const Coupon& coupon) {
  json object = {{"id", coupon.id},
                 {"name", coupon.name},
                 {"code", coupon.code},
                 {"type", coupon.type},
                 {"value", coupon.value},
                 {"show", 0},
                 {"started_at", coupon.startedAt},
                 {"ended_at", coupon.endedAt}};
  object["limit_use"] = coupon.limitUse ? json(*coupon.limitUse) : json(nullptr);
  object["limit_period"] = coupon.limitPeriod ? json(*coupon.limitPeriod) : json(nullptr);
  // Keeps two cases apart: no plan limit gives null, while an empty list gives [].
  if (coupon.limitPlanIds) {
    // The panel keeps plan ids as texts.
    json ids = json::array();
    // Plan 3 is sent as "3", not as a number.
    for (int id : *coupon.limitPlanIds) ids.push_back(std::to_string(id));
    object["limit_plan_ids"] = ids;
  } else {
    object["limit_plan_ids"] = nullptr;
  }
  return object;
}

}  // namespace demo_panel
