#include "app/screens/dash/purchase/buy_sheet_state.h"

#include <algorithm>

#include "app/models/billing_period.h"
#include "app/platform/localization.h"

namespace app {

namespace {

constexpr char kResetPeriod[] = "reset_price";

// A coupon without a period list fits every period; one with an empty list fits none.
bool fitsPeriod(const CouponData& coupon, const std::string& periodKey) {
  return !coupon.limitPeriod || std::find(coupon.limitPeriod->begin(), coupon.limitPeriod->end(),
                                          periodKey) != coupon.limitPeriod->end();
}

}  // namespace

std::vector<PeriodOption> _availablePeriods(const PlanData& plan, bool showResetPrice) {
  std::vector<PeriodOption> periods;
  for (const BillingPeriod& period : billingPeriods()) {
    // Both sides must agree: a reset sheet skips each period but the reset one, and a purchase
    // sheet skips just that one.
    if ((period.key == kResetPeriod) != showResetPrice) continue;
    const std::optional<std::int64_t> price = plan.priceOf(period.key);
    if (price && *price >= 1) periods.push_back({period.key, tr(period.labelKey), *price});
  }
  return periods;
}

// `periods` is computed from `plan` and `showResetPrice`, so those two must stay declared before
// it: members are initialised in declaration order.
BuySheetState::BuySheetState(PlanData chosenPlan, std::string periodKey, std::int64_t price,
                             bool resetSheet)
    : plan(std::move(chosenPlan)),
      showResetPrice(resetSheet),
      periods(_availablePeriods(plan, showResetPrice)),
      _periodKey(std::move(periodKey)),
      _periodFen(price) {}

void BuySheetState::selectPeriod(const PeriodOption& period) {
  _periodKey = period.key;
  _periodFen = period.price;
  if (coupon && !fitsPeriod(*coupon, _periodKey)) {
    coupon.reset();
    couponMessage = tr("purchase.coupon_cleared");
  }
}

// A refused coupon leaves the one already held in place, while an empty answer clears it.
void BuySheetState::takeCoupon(std::optional<CouponData> answer) {
  if (answer && !fitsPeriod(*answer, _periodKey)) {
    couponMessage = tr("purchase.coupon_not_applicable");
    return;
  }
  coupon = std::move(answer);
}

std::int64_t BuySheetState::_discountFen() const {
  return coupon ? coupon->discountAmount(_periodFen) : 0;
}

std::int64_t BuySheetState::_finalFen() const {
  // A price of 1000 with a discount of 1500 gives -500, raised to 0. The inner max keeps the upper
  // bound from falling below 0, which std::clamp does not allow.
  return std::clamp<std::int64_t>(_periodFen - _discountFen(), 0,
                                  std::max<std::int64_t>(_periodFen, 0));
}

}  // namespace app
