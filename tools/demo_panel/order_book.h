#pragma once
// The panel's order rules: pricing with coupons and balance, payment,
// cancellation, and what a paid order gives the user.
#include <string>

#include "tools/demo_panel/panel_state.h"

namespace demo_panel {

// Each throws PanelError with the panel's message when the rule refuses.
const Coupon& usableCoupon(const PanelState& state, const std::string& code, int planId,
                           Seconds now);
Order& placePlanOrder(PanelState& state, Account& account, int planId, const std::string& period,
                      const std::string& couponCode, Seconds now);
Order& placeDepositOrder(PanelState& state, Account& account, Fen amount, Seconds now);
void cancelOrder(Account& account, Order& order, Seconds now);
Order& findOrder(Account& account, const std::string& tradeNo);

Fen couponDiscount(const Coupon& coupon, Fen amount);
Fen handlingFee(const PaymentMethod& method, Fen amount);

// Marks the order completed and applies it: the plan and its period, a
// traffic reset, or the deposit with its bonus.
void fulfilOrder(PanelState& state, Account& account, Order& order, Seconds now);

// The time `months` calendar months after `from`, in local time.
Seconds addMonths(Seconds from, int months);

}  // namespace demo_panel
