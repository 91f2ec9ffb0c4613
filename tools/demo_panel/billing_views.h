#pragma once
// Plans, orders, payment methods and coupons as the panel answers them.
#include <nlohmann/json.hpp>

#include <string>

#include "tools/demo_panel/panel_options.h"
#include "tools/demo_panel/panel_state.h"

namespace demo_panel {

// The price keys of a plan, in the panel's order.
inline constexpr const char* kPriceKeys[] = {"month_price",   "quarter_price",  "half_year_price",
                                             "year_price",    "two_year_price", "three_year_price",
                                             "onetime_price", "reset_price"};

// V2Board kinds list prices in fen under the price keys; XBoard lists them
// in yuan in a "prices" object under its own period names.
nlohmann::json planObject(const Plan& plan, PanelKind kind);
// With the plan embedded when the order has one.
nlohmann::json orderObject(const PanelState& state, const Order& order, PanelKind kind);
nlohmann::json paymentMethodObject(const PaymentMethod& method);
nlohmann::json couponObject(const Coupon& coupon);

}  // namespace demo_panel
