#pragma once
// The buy sheet's content: the plan step (period and coupon) and the order
// step in the selling sheets' frame, with the flow behind them; the sheet
// closes itself once the order is paid.
#include <gtkmm.h>

#include <cstdint>
#include <memory>

#include "app/components/shell/sheet_layer.h"
#include "app/runtime/task.h"
#include "app/screens/dash/purchase/buy_sheet_state.h"
#include "app/screens/dash/purchase/order_step.h"
#include "app/screens/dash/purchase/plan_step.h"
#include "app/screens/dash/purchase/selling_sheet_frame.h"
#include "app/services/http/http_client.h"

namespace app {

class BuySheet : public SellingSheetFrame {
 public:
  // Talks to the panel through `panel`.
  BuySheet(HttpClient panel, BuySheetState state, SheetHandle& handle);

  const BuySheetState& state() const { return state_; }

 private:
  void refresh() override;
  void submit() override;
  void pay() override;
  void selectPeriod(const PeriodOption& period);
  void selectMethod(std::int64_t id);
  void verifyCoupon();
  // After each wait these go on only while the sheet is open (`alive`
  // first: nothing of a sheet that is gone may be touched, its handle
  // reference included); results for a closed sheet are dropped.
  Task<void> _validateCoupon(std::string code);
  Task<void> _submitOrder();

  BuySheetState state_;
  PlanStep planStep_;
  OrderStep orderStep_;
};

}  // namespace app
