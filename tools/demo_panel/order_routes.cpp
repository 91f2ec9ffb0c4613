// Plans, coupons, orders and their payment.
#include <algorithm>

#include "tools/demo_panel/billing_views.h"
#include "tools/demo_panel/order_book.h"
#include "tools/demo_panel/panel_routes.h"

namespace demo_panel {
namespace {

using nlohmann::json;

// Gathers pointers instead of copies, so sorting leaves the plans in the state untouched. The
// pointers stay valid because nothing changes the plan list before the answer is built.
json plans(RouteCall& call) {
  std::vector<const Plan*> shown;
  for (const Plan& plan : call.state.plans) {
    if (plan.show) shown.push_back(&plan);
  }
  // Stable, so plans with equal sort values keep their order in the state: sort values 2, 1, 1
  // give the second plan, the third, then the first.
  std::stable_sort(shown.begin(), shown.end(),
                   [](const Plan* a, const Plan* b) { return a->sort < b->sort; });
  json list = json::array();
  for (const Plan* plan : shown) list.push_back(planObject(*plan, call.options.kind));
  return ok(list);
}

// A refused coupon leaves through the exception of usableCoupon, which receives the state as
// const, so checking a code changes nothing there.
json checkCoupon(RouteCall& call) {
  const std::string code = requireText(call, "code");
  const int planId = static_cast<int>(requireInt(call, "plan_id"));
  return ok(couponObject(usableCoupon(call.state, code, planId, call.now)));
}

// Places either a deposit or a plan order and answers only its trade number, which the client then
// passes to checkout, cancel, detail or check.
json save(RouteCall& call) {
  const std::string period = requireText(call, "period");
  if (period == "deposit") {
    // Topping up the balance is XiaoV2Board's own.
    if (call.options.kind != PanelKind::XiaoV2Board) {
      throw PanelError(400, "该订阅周期无法进行购买");
    }
    const Fen amount = requireInt(call, "deposit_amount");
    return ok(placeDepositOrder(call.state, call.user(), amount, call.now).tradeNo);
  }
  const int planId = static_cast<int>(requireInt(call, "plan_id"));
  // The coupon is optional: a missing field arrives at placePlanOrder as an empty text instead of
  // failing as requireText would.
  const std::string coupon = textField(call, "coupon_code");
  return ok(placePlanOrder(call.state, call.user(), planId, period, coupon, call.now).tradeNo);
}

// Free orders are completed at once; the others get an address of the demo
// payment page, where the user confirms the payment.
json checkout(RouteCall& call) {
  Order& order = findOrder(call.user(), requireText(call, "trade_no"));
  // Only a pending order can be paid, which keeps a completed one from being fulfilled a second
  // time.
  if (order.status != 0) throw PanelError(400, "订单已过期或已支付");
  // Tested before the payment method is read, so a free order needs no "method" field. Type -1
  // tells the client that nothing is left to pay.
  if (order.totalAmount == 0) {
    fulfilOrder(call.state, call.user(), order, call.now);
    return {{"type", -1}, {"data", true}};
  }
  const std::int64_t methodId = requireInt(call, "method");
  const auto method =
      std::find_if(call.state.paymentMethods.begin(), call.state.paymentMethods.end(),
                   [&](const PaymentMethod& m) { return m.id == methodId; });
  if (method == call.state.paymentMethods.end()) throw PanelError(400, "支付方式不可用");
  // The order stays pending here, so checkout may be repeated with another method. The fee is then
  // replaced, not added up, because it is computed from totalAmount, which this route leaves
  // alone.
  order.paymentId = method->id;
  order.handlingAmount = handlingFee(*method, order.totalAmount);
  order.updatedAt = call.now;
  return {{"type", 1}, {"data", call.siteAddress + "/pay/" + order.tradeNo}};
}

json cancel(RouteCall& call) {
  cancelOrder(call.user(), findOrder(call.user(), requireText(call, "trade_no")), call.now);
  return ok(true);
}

// Without a status field the whole history is listed, in the account's own order; status 0 lists
// just the pending orders.
json orders(RouteCall& call) {
  const std::optional<std::int64_t> status = intField(call, "status");
  json list = json::array();
  for (const Order& order : call.user().orders) {
    if (!status || order.status == *status) {
      list.push_back(orderObject(call.state, order, call.options.kind));
    }
  }
  return ok(list);
}

json detail(RouteCall& call) {
  const Order& order = findOrder(call.user(), requireText(call, "trade_no"));
  json object = orderObject(call.state, order, call.options.kind);
  object["try_out_plan_id"] = 0;
  return ok(object);
}

json paymentMethods(RouteCall& call) {
  json list = json::array();
  for (const PaymentMethod& method : call.state.paymentMethods) {
    list.push_back(paymentMethodObject(method));
  }
  return ok(list);
}

// Answers the bare status number, for example 0 while payment is pending and 3 once completed, so
// a client can poll it cheaply.
json check(RouteCall& call) {
  return ok(findOrder(call.user(), requireText(call, "trade_no")).status);
}

}  // namespace

// Each entry gives the HTTP method, whether sign-in is needed, the panel kinds and the handler.
// Sign-in must stay true here because the handlers dereference call.user(). The empty kinds list
// is why save itself has to refuse deposits on other panels.
void addOrderRoutes(RouteTable& table) {
  table["user/plan/fetch"] = {"GET", true, {}, plans};
  table["user/coupon/check"] = {"POST", true, {}, checkCoupon};
  table["user/order/save"] = {"POST", true, {}, save};
  table["user/order/checkout"] = {"POST", true, {}, checkout};
  table["user/order/cancel"] = {"POST", true, {}, cancel};
  table["user/order/fetch"] = {"GET", true, {}, orders};
  table["user/order/detail"] = {"GET", true, {}, detail};
  table["user/order/getPaymentMethod"] = {"GET", true, {}, paymentMethods};
  table["user/order/check"] = {"GET", true, {}, check};
}

}  // namespace demo_panel
