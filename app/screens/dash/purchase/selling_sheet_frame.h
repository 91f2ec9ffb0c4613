#pragma once
// The frame of the sheets that sell (a plan, a balance top-up): the drag
// handle, the step indicator, the step shown (what is bought, then the
// order) in a scrolling body, and the bottom button (submit, then pay).
// Drawn on the sheet layer's surface.
#include <gtkmm.h>

#include <functional>
#include <memory>

#include "app/components/kit/app_button.h"
#include "app/components/kit/scroll_shadow.h"
#include "app/components/shell/sheet_layer.h"
#include "app/runtime/lifetime.h"
#include "app/screens/dash/purchase/order_flow.h"
#include "app/screens/dash/purchase/order_payment.h"
#include "app/screens/dash/purchase/step_indicator.h"
#include "app/services/http/http_client.h"

namespace app {

class SellingSheetFrame : public Gtk::Box {
 protected:
  // `firstStepKey`: the first step's label.
  SellingSheetFrame(HttpClient panel, SheetHandle& handle, const char* firstStepKey);
  ~SellingSheetFrame() override;

  // Puts the two steps in (once, from the sheet's constructor) and draws.
  void install(Gtk::Widget& firstStep, Gtk::Widget& orderStep);
  // Shows the frame for the state as it is now.
  void showFrame(const OrderPayment& state, bool canSubmit);
  SellingSheet selling(OrderPayment& state);

  // The sheet's own drawing and its bottom button's actions.
  virtual void refresh() = 0;
  virtual void submit() = 0;
  virtual void pay() = 0;

  HttpClient panel_;
  SheetHandle& handle_;
  Lifetime lifetime_;

 private:
  Gtk::Box handleBar_;
  StepIndicator steps_;
  Gtk::ScrolledWindow scroller_;
  std::unique_ptr<ScrollShadow> scrollEdges_;
  Gtk::Stack body_;
  Gtk::Stack bottom_;
  AppButton submit_;
  AppButton pay_;
};

}  // namespace app
