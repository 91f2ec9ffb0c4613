#pragma once
// The panel calls of buying a plan: checking a coupon, clearing out unpaid
// orders, creating an order, reading its amounts and the payment methods,
// and paying, each through the given panel client. Failures are thrown for
// the caller to show; answers of the wrong shape fail like a failed request.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/models/coupon_data.h"
#include "app/models/order_detail.h"
#include "app/models/payment_data.h"
#include "app/runtime/task.h"
#include "app/services/http/http_client.h"

namespace app {

// "user/coupon/check": the coupon when the answer is an object, else none.
Task<std::optional<CouponData>> checkCoupon(HttpClient panel, std::string code, std::int64_t planId);

// Cancels the account's unpaid orders one after another. The panel refuses
// a new order while one is unpaid; a failure here only stops the clearing
// (the order creation that follows reports what the panel then says).
Task<void> cancelUnpaidOrders(HttpClient panel);

// "user/order/save": the new order's trade number. `couponCode` only when a
// coupon is applied.
Task<std::string> saveOrder(HttpClient panel, std::int64_t planId, std::string period,
                            std::optional<std::string> couponCode);

// "user/order/save" of a balance top-up of `amount` fen.
Task<std::string> saveDepositOrder(HttpClient panel, std::int64_t amount);

// "user/order/detail": the order's amounts.
Task<OrderDetail> fetchOrderDetail(HttpClient panel, std::string tradeNo);

// "user/order/getPaymentMethod": the methods in the panel's order; the
// answer is logged when `logAnswer`.
Task<std::vector<PaymentData>> fetchPaymentMethods(HttpClient panel, bool logAnswer = true);

// "user/order/checkout": the answer's data (a payment address, `true` for
// an order that needed no payment, …); null when it has none.
Task<nlohmann::json> checkoutOrder(HttpClient panel, std::string tradeNo, std::int64_t methodId);

}  // namespace app
