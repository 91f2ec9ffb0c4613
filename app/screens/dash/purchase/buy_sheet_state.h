#pragma once
// What the buy sheet knows and shows: the period and coupon chosen on the
// plan step, the order and payment methods of the order step, the flags of
// the requests running, and the amounts derived from them (all in fen).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/models/coupon_data.h"
#include "app/models/money_format.h"
#include "app/models/order_detail.h"
#include "app/models/payment_data.h"
#include "app/models/plan_data.h"
#include "app/screens/dash/purchase/order_payment.h"

namespace app {

// One period the sheet offers, with its translated label.
struct PeriodOption {
  std::string key;
  std::string label;
  std::int64_t price = 0;
};

// The plan's periods priced at 1 fen or more, in the billing-period order.
// A traffic-reset sheet offers the reset period alone; a purchase sheet
// never offers it.
std::vector<PeriodOption> _availablePeriods(const PlanData& plan, bool showResetPrice);

struct BuySheetState : OrderPayment {
  BuySheetState(PlanData plan, std::string periodKey, std::int64_t price, bool showResetPrice);

  // Takes the chip's period. A coupon limited to other periods is removed,
  // with "purchase.coupon_cleared" as the coupon message.
  void selectPeriod(const PeriodOption& period);
  // The coupon check's answer: applied unless it is limited to periods
  // other than the selected one ("purchase.coupon_not_applicable").
  void takeCoupon(std::optional<CouponData> coupon);

  std::int64_t _discountFen() const;
  // The price less the discount, kept within 0 … the price.
  std::int64_t _finalFen() const;

  const PlanData plan;
  const bool showResetPrice;
  const std::vector<PeriodOption> periods;

  std::string _periodKey;
  std::int64_t _periodFen;
  bool couponChecking = false;
  std::optional<CouponData> coupon;
  std::optional<std::string> couponMessage;
};

}  // namespace app
