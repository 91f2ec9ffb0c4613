#pragma once
// The buy sheet's content: the drag handle, the step indicator, the step
// shown (plan, then order) and the bottom button (submit, then pay), with
// the flow behind them. Drawn on the sheet layer's surface; the sheet
// closes itself once the order is paid.
#include <gtkmm.h>

#include <cstdint>
#include <memory>

#include "app/components/kit/app_button.h"
#include "app/components/kit/scroll_shadow.h"
#include "app/components/shell/sheet_layer.h"
#include "app/runtime/lifetime.h"
#include "app/runtime/task.h"
#include "app/screens/dash/purchase/buy_sheet_state.h"
#include "app/screens/dash/purchase/order_step.h"
#include "app/screens/dash/purchase/plan_step.h"
#include "app/screens/dash/purchase/step_indicator.h"
#include "app/services/http/http_client.h"

namespace app {

class BuySheet : public Gtk::Box {
 public:
  // Talks to the panel through `panel`.
  BuySheet(HttpClient panel, BuySheetState state, SheetHandle& handle);
  ~BuySheet() override;

  const BuySheetState& state() const { return state_; }

 private:
  void refresh();
  void selectPeriod(const PeriodOption& period);
  void selectMethod(std::int64_t id);
  void verifyCoupon();
  void submit();
  void pay();
  // After each wait these go on only while the sheet is open (`alive`
  // first: nothing of a sheet that is gone may be touched, its handle
  // reference included); results for a closed sheet are dropped.
  Task<void> _validateCoupon(std::string code);
  Task<void> _submitOrder();
  Task<void> _pay(std::string tradeNo, std::int64_t methodId);

  BuySheetState state_;
  HttpClient panel_;
  SheetHandle& handle_;
  Lifetime lifetime_;
  Gtk::Box handleBar_;
  StepIndicator steps_;
  Gtk::ScrolledWindow scroller_;
  std::unique_ptr<ScrollShadow> scrollEdges_;
  Gtk::Stack body_;
  PlanStep planStep_;
  OrderStep orderStep_;
  Gtk::Stack bottom_;
  AppButton submit_;
  AppButton pay_;
};

}  // namespace app
