#include "app/screens/dash/purchase/order_flow.h"

#include <exception>

#include "app/components/shell/app_toast.h"
#include "app/platform/localization.h"
#include "app/screens/dash/purchase/open_url.h"
#include "app/screens/dash/purchase/order_requests.h"
#include "app/services/log/app_logger.h"
#include "app/services/request.h"

namespace app {

Task<void> placeOrder(SellingSheet sheet, std::function<Task<std::string>()> save, bool logMethods,
                      std::string failureKey, std::string logPrefix) {
  const Lifetime::Guard alive = sheet.lifetime.guard();
  OrderPayment& state = sheet.payment;
  state.submitting = true;
  sheet.redraw();
  Task<void> clearing = cancelUnpaidOrders(sheet.panel);
  co_await clearing;
  if (!alive || !sheet.handle.open()) co_return;
  try {
    Task<std::string> saving = save();
    const std::string tradeNo = co_await saving;
    if (!alive || !sheet.handle.open()) co_return;
    Task<OrderDetail> reading = fetchOrderDetail(sheet.panel, tradeNo);
    OrderDetail order = co_await reading;
    if (!alive || !sheet.handle.open()) co_return;
    state.methodsLoading = true;
    sheet.redraw();
    Task<std::vector<PaymentData>> listing = fetchPaymentMethods(sheet.panel, logMethods);
    std::vector<PaymentData> methods = co_await listing;
    if (!alive || !sheet.handle.open()) co_return;
    state.tradeNo = tradeNo;
    state.order = std::move(order);
    state.methods = std::move(methods);
    if (state.methods.empty()) {
      state.selectedMethod.reset();
    } else {
      state.selectedMethod = state.methods.front().id;
    }
    state.methodsLoading = false;
    state.submitting = false;
    state.step = 1;
    sheet.redraw();
  } catch (const std::exception& e) {
    if (!alive || !sheet.handle.open()) co_return;
    state.submitting = false;
    state.methodsLoading = false;
    sheet.redraw();
    AppToast::error(sheet.widget, extractErrorMessage(e, failureKey));
    appLogger.error(logPrefix + e.what());
  }
}

Task<void> payOrder(SellingSheet sheet, std::function<void()> onDone) {
  const Lifetime::Guard alive = sheet.lifetime.guard();
  OrderPayment& state = sheet.payment;
  if (!state.canPay() || !state.tradeNo) co_return;
  state.paying = true;
  sheet.redraw();
  nlohmann::json answer;
  try {
    Task<nlohmann::json> paying = checkoutOrder(sheet.panel, *state.tradeNo, *state.selectedMethod);
    answer = co_await paying;
  } catch (const std::exception& e) {
    if (!alive || !sheet.handle.open()) co_return;
    state.paying = false;
    sheet.redraw();
    AppToast::error(sheet.widget, extractErrorMessage(e, "purchase.pay_failed"));
    co_return;
  }
  if (!alive || !sheet.handle.open()) co_return;
  if (onDone) onDone();
  if (answer.is_string() && answer.get_ref<const std::string&>().starts_with("http")) {
    try {
      _openUrl(answer.get<std::string>());
    } catch (const std::exception& e) {
      // The order stays unpaid on the panel, where the order list can pay it.
      appLogger.warning(std::string("[Purchase] the payment page was not opened: ") + e.what());
      AppToast::error(sheet.widget, tr("purchase.pay_failed"));
    }
  } else {
    AppToast::success(sheet.widget, tr("purchase.pay_success"));
  }
  // Last: in a hidden window the sheet does not slide out, and closing
  // frees it at once.
  sheet.handle.close();
}

}  // namespace app
