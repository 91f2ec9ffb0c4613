#pragma once
// The order half of a sheet that sells something (a plan, a balance top-up):
// the order the panel made, its payment methods, the one chosen, the flags
// of the requests running, and the amounts derived from them (in fen).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/models/money_format.h"
#include "app/models/order_detail.h"
#include "app/models/payment_data.h"

namespace app {

struct OrderPayment {
  // The order's "total_amount"; 0 before the order or without one.
  std::int64_t orderTotal() const;
  // The selected method's fee on the order total (a fixed fee applies to
  // a total of 0 too); 0 without a method.
  std::int64_t _feeAmount() const;
  std::int64_t _payAmount() const { return addFen(orderTotal(), _feeAmount()); }
  const PaymentData* selectedPaymentMethod() const;
  bool canPay() const { return selectedMethod.has_value() && !paying; }

  int step = 0;  // 0: what is bought, 1: the order
  bool submitting = false;
  std::optional<std::string> tradeNo;
  std::optional<OrderDetail> order;
  std::vector<PaymentData> methods;
  std::optional<std::int64_t> selectedMethod;
  bool methodsLoading = false;
  bool paying = false;
};

}  // namespace app
