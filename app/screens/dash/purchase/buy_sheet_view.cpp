#include "app/screens/dash/purchase/buy_sheet_view.h"

#include <exception>

#include "app/components/shell/app_toast.h"
#include "app/components/theme/theme.h"
#include "app/models/money_format.h"
#include "app/platform/localization.h"
#include "app/screens/dash/purchase/order_flow.h"
#include "app/screens/dash/purchase/order_requests.h"
#include "app/services/log/app_logger.h"
#include "app/services/request.h"

namespace app {

BuySheet::BuySheet(HttpClient panel, BuySheetState state, SheetHandle& handle)
    : SellingSheetFrame(std::move(panel), handle, "purchase.plan_info"),
      state_(std::move(state)),
      planStep_(state_, {[this](const PeriodOption& period) { selectPeriod(period); },
                         [this] { verifyCoupon(); }}),
      orderStep_(state_, &OrderStep::planOrderCosts, [this](std::int64_t id) { selectMethod(id); }) {
  install(planStep_, orderStep_);
}

void BuySheet::refresh() {
  planStep_.update();
  orderStep_.update();
  showFrame(state_, true);
}

void BuySheet::selectPeriod(const PeriodOption& period) {
  state_.selectPeriod(period);
  refresh();
}

void BuySheet::selectMethod(std::int64_t id) {
  state_.selectedMethod = id;
  refresh();
}

void BuySheet::verifyCoupon() {
  std::string code = planStep_.couponCode();
  // Checks do not overlap: a second request while one is running is ignored, so an older answer
  // cannot overwrite a newer one.
  if (code.empty() || state_.couponChecking) return;
  detach(_validateCoupon(std::move(code)));
}

void BuySheet::submit() {
  if (state_.submitting || state_.step != 0) return;
  detach(_submitOrder());
}

void BuySheet::pay() {
  if (!state_.canPay() || !state_.tradeNo) return;
  detach(payOrder(selling(state_), nullptr));
}

Task<void> BuySheet::_validateCoupon(std::string code) {
  const Lifetime::Guard alive = lifetime_.guard();
  state_.couponChecking = true;
  state_.couponMessage.reset();
  state_.coupon.reset();
  refresh();
  std::optional<CouponData> coupon;
  std::optional<std::string> failure;
  try {
    Task<std::optional<CouponData>> checking = checkCoupon(panel_, code, state_.plan.id);
    coupon = co_await checking;
  } catch (const std::exception& e) {
    failure = extractErrorMessage(e, "purchase.coupon_invalid");
  }
  if (!alive || !handle_.open()) co_return;
  state_.couponChecking = false;
  if (failure) {
    state_.couponMessage = failure;
  } else {
    state_.takeCoupon(std::move(coupon));
  }
  refresh();
}

Task<void> BuySheet::_submitOrder() {
  auto save = [this]() -> Task<std::string> {
    std::optional<std::string> couponCode;
    if (state_.coupon) couponCode = planStep_.couponCode();
    return saveOrder(panel_, state_.plan.id, state_._periodKey, std::move(couponCode));
  };
  return placeOrder(selling(state_), std::move(save), true, "purchase.order_failed",
                    "order creation failed: ");
}

}  // namespace app
