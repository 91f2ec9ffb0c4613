#include "app/screens/dash/purchase/order_payment.h"

#include <algorithm>

namespace app {

std::int64_t OrderPayment::orderTotal() const {
  return order ? order->totalAmount.value_or(0) : 0;
}

std::int64_t OrderPayment::_feeAmount() const {
  const PaymentData* method = selectedPaymentMethod();
  return method ? method->totalFee(orderTotal()) : 0;
}

const PaymentData* OrderPayment::selectedPaymentMethod() const {
  if (!selectedMethod) return nullptr;
  const auto found = std::find_if(methods.begin(), methods.end(),
                                  [&](const PaymentData& m) { return m.id == *selectedMethod; });
  return found == methods.end() ? nullptr : &*found;
}

}  // namespace app
