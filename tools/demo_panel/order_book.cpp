/*
 * Places, cancels and fulfils the orders of an account, with money held as whole Fen. A placed
 * order starts at status 0 and leaves it once, for 2 through cancelOrder or 3 through fulfilOrder;
 * both refuse any other status, so a refund or a purchase is not applied twice. The placing
 * functions refuse a second pending order and make all their checks before they touch balance,
 * coupons or the order list. Refusals are thrown as PanelError with status 400. The caller
 * supplies the current time, so all times set in one call agree.
 */
#include "tools/demo_panel/order_book.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "tools/demo_panel/panel_routes.h"

namespace demo_panel {
namespace {

// Only periods that extend an expiry are listed. "onetime_price" and "reset_price" are absent, so
// applyPlan must deal with them before its lookup, which throws for an unknown key.
const std::map<std::string, int>& recurringMonths() {
  static const std::map<std::string, int> months = {
      {"month_price", 1}, {"quarter_price", 3},   {"half_year_price", 6},
      {"year_price", 12}, {"two_year_price", 24}, {"three_year_price", 36}};
  return months;
}

// Fees are stored as numbers or numeric texts; anything else counts as none.
double feeValue(const nlohmann::json& value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    // The whole text has to be a number: "2.5" gives 2.5, but "2.5%" and an empty text fall
    // through to 0.
    if (end != text.c_str() && *end == '\0') return number;
  }
  return 0;
}

std::string newTradeNo(PanelState& state, Seconds now) {
  GDateTime* moment = g_date_time_new_from_unix_local(now);
  gchar* stamp = g_date_time_format(moment, "%Y%m%d%H%M%S");
  char serial[16];
  // The serial fills six digits after the fourteen of the local time, so a counter at 42 adds
  // "000042". It wraps after a million, when the time part still tells the numbers apart.
  std::snprintf(serial, sizeof serial, "%06d", state.nextId++ % 1000000);
  std::string tradeNo = std::string(stamp) + serial;
  g_free(stamp);
  g_date_time_unref(moment);
  return tradeNo;
}

bool hasPendingOrder(const Account& account) {
  return std::any_of(account.orders.begin(), account.orders.end(),
                     [](const Order& order) { return order.status == 0; });
}

Order& addOrder(PanelState& state, Account& account, Order order, Seconds now) {
  order.tradeNo = newTradeNo(state, now);
  order.createdAt = order.updatedAt = now;
  // New orders go to the front, so the list runs from newest to oldest and front() is the order
  // just stored.
  account.orders.insert(account.orders.begin(), std::move(order));
  return account.orders.front();
}

void applyPlan(const Plan& plan, const std::string& period, Account& account, Seconds now) {
  if (period == "reset_price") {
    account.u = account.d = 0;
    return;
  }
  // Worked out before planId is overwritten below. A plan without an expiry counts as still
  // running.
  const bool renewing =
      account.planId == plan.id && (!account.expiredAt || *account.expiredAt > now);
  if (period == "onetime_price") {
    account.planId = plan.id;
    // A one-time purchase has neither an expiry nor a monthly traffic reset, so both dates are
    // cleared.
    account.expiredAt.reset();
    account.trafficResetAt.reset();
    account.transferEnable = plan.transferGb * kGigabyte;
    account.u = account.d = 0;
    return;
  }
  const int months = recurringMonths().at(period);
  // A renewal counts from the old expiry, so with ten days left a month's purchase keeps those ten
  // days; used traffic is not cleared. The same plan without an expiry has no date to extend and
  // starts afresh below.
  if (renewing && account.expiredAt) {
    account.expiredAt = addMonths(*account.expiredAt, months);
    return;
  }
  account.planId = plan.id;
  account.expiredAt = addMonths(now, months);
  // The first traffic reset is one month away even when the period is a year.
  account.trafficResetAt = addMonths(now, 1);
  account.transferEnable = plan.transferGb * kGigabyte;
  account.deviceLimit = plan.deviceLimit;
  account.u = account.d = 0;
}

}  // namespace

// Works in UTC, so the host's time zone has no effect. A day the target month lacks becomes its
// last day: 31 January plus one month is the end of February.
Seconds addMonths(Seconds from, int months) {
  GDateTime* start = g_date_time_new_from_unix_local(from);
  GDateTime* end = g_date_time_add_months(start, months);
  const Seconds result = g_date_time_to_unix(end);
  g_date_time_unref(end);
  g_date_time_unref(start);
  return result;
}

// The first failed check decides the message, and both ends of the time window count as valid. An
// unset limit means no restriction. limitPeriod is left to the caller, as no period is passed in.
// The result refers into state.coupons, so it lives only as long as that entry.
const Coupon& usableCoupon(const PanelState& state, const std::string& code, int planId,
                           Seconds now) {
  const auto coupon = std::find_if(state.coupons.begin(), state.coupons.end(),
                                   [&](const Coupon& c) { return c.code == code; });
  if (coupon == state.coupons.end()) throw PanelError(400, "优惠券无效");
  if (coupon->limitUse && *coupon->limitUse <= 0) throw PanelError(400, "优惠券已无可用次数");
  if (now < coupon->startedAt) throw PanelError(400, "优惠券还未到可用时间");
  if (now > coupon->endedAt) throw PanelError(400, "优惠券已过期");
  if (coupon->limitPlanIds && std::find(coupon->limitPlanIds->begin(), coupon->limitPlanIds->end(),
                                        planId) == coupon->limitPlanIds->end()) {
    throw PanelError(400, "该订阅无法使用此优惠码");
  }
  return *coupon;
}

Fen couponDiscount(const Coupon& coupon, Fen amount) {
  // Type 1 is a fixed sum, capped so that the price cannot fall below zero. Otherwise the value is
  // a percentage, rounded to the nearest Fen: 15 percent of 1999 is 299.85, so 300.
  if (coupon.type == 1) return std::min(coupon.value, amount);
  return static_cast<Fen>(std::llround(static_cast<double>(amount * coupon.value) / 100.0));
}

Fen handlingFee(const PaymentMethod& method, Fen amount) {
  // Both parts are added before the single rounding: 1990 at 2.5 percent plus 50 fixed is 99.75,
  // charged as 100.
  const double fee = static_cast<double>(amount) * feeValue(method.handlingFeePercent) / 100.0 +
                     feeValue(method.handlingFeeFixed);
  return static_cast<Fen>(std::llround(fee));
}

Order& placePlanOrder(PanelState& state, Account& account, int planId, const std::string& period,
                      const std::string& couponCode, Seconds now) {
  if (hasPendingOrder(account)) {
    throw PanelError(400, "您有未付款或开通中的订单，请稍后再试或将其取消");
  }
  const Plan* plan = state.findPlan(planId);
  // A hidden plan can still be ordered by an account that is already on it.
  if (!plan || (!plan->show && account.planId != planId)) throw PanelError(400, "该订阅不存在");
  const auto price = plan->prices.find(period);
  if (price == plan->prices.end() || price->second <= 0) {
    throw PanelError(400, "该订阅周期无法进行购买");
  }
  if (period == "reset_price" && account.planId != planId) {
    throw PanelError(400, "该订阅当前不可重置流量");
  }

  Order order;
  order.planId = planId;
  order.period = period;
  // The reset test must come first, because a reset also has a matching plan and would otherwise
  // become type 2. Type 3 replaces another plan and 1 is for an account with none.
  order.type = period == "reset_price"      ? 4
               : account.planId == planId   ? 2
               : account.planId.has_value() ? 3
                                            : 1;
  Fen total = price->second;
  if (!couponCode.empty()) {
    const Coupon& coupon = usableCoupon(state, couponCode, planId, now);
    if (coupon.limitPeriod && std::find(coupon.limitPeriod->begin(), coupon.limitPeriod->end(),
                                        period) == coupon.limitPeriod->end()) {
      throw PanelError(400, "该订阅周期无法使用此优惠码");
    }
    order.couponId = coupon.id;
    order.discountAmount = couponDiscount(coupon, total);
    total -= order.discountAmount;
    // usableCoupon returns a const reference, so the entry is found again by id to count the use.
    for (Coupon& used : state.coupons) {
      if (used.id == coupon.id && used.limitUse) --*used.limitUse;
    }
  }
  // The balance pays first; it comes back if the order is cancelled.
  order.balanceAmount = std::min(account.balance, total);
  account.balance -= order.balanceAmount;
  // With a price of 2000, a discount of 300 and a balance of 500, the balance pays 500 and 1200
  // remains due. An order fully covered by the balance is due 0 but still starts as pending.
  order.totalAmount = total - order.balanceAmount;
  return addOrder(state, account, std::move(order), now);
}

Order& placeDepositOrder(PanelState& state, Account& account, Fen amount, Seconds now) {
  if (hasPendingOrder(account)) {
    throw PanelError(400, "您有未付款或开通中的订单，请稍后再试或将其取消");
  }
  if (amount < 100 || amount > 100000) throw PanelError(400, "充值金额需在 1 到 1000 元之间");
  Order order;
  order.period = "deposit";
  order.totalAmount = amount;
  // The first tier reached wins, so the list must run from the highest minimum down. The division
  // drops fractions: 7 percent of 1050 gives 73. Below all tiers the default bonus stays.
  for (const DepositBonus& tier : state.depositBonuses) {
    if (amount >= tier.minimum) {
      order.bounus = amount * tier.percent / 100;
      break;
    }
  }
  // totalAmount is what the user pays; getAmount, bonus included, is what fulfilOrder credits.
  order.getAmount = amount + order.bounus;
  return addOrder(state, account, std::move(order), now);
}

void cancelOrder(Account& account, Order& order, Seconds now) {
  if (order.status != 0) throw PanelError(400, "只可以取消待支付订单");
  account.balance += order.balanceAmount;
  order.status = 2;
  order.updatedAt = now;
}

// The search covers this account alone, so another account's trade number is reported as missing.
Order& findOrder(Account& account, const std::string& tradeNo) {
  const auto order = std::find_if(account.orders.begin(), account.orders.end(),
                                  [&](const Order& o) { return o.tradeNo == tradeNo; });
  if (order == account.orders.end()) throw PanelError(400, "订单不存在");
  return *order;
}

void fulfilOrder(PanelState& state, Account& account, Order& order, Seconds now) {
  if (order.status != 0) throw PanelError(400, "订单已过期或已支付");
  if (order.period == "deposit") {
    account.balance += order.getAmount;
  } else if (const Plan* plan = state.findPlan(order.planId)) {
    applyPlan(*plan, order.period, account, now);
  }
  // The status changes last, so if applying the plan throws, the order remains pending.
  order.status = 3;
  order.updatedAt = now;
}

}  // namespace demo_panel
