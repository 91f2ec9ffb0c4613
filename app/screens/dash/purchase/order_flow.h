#pragma once
// The two requests sequences every selling sheet runs: creating the order
// (unpaid orders cancelled first, then the order, its amounts and the
// payment methods) and paying it. After each wait they go on only while the
// sheet is open; results for a closed sheet are dropped.
#include <gtkmm.h>

#include <functional>
#include <string>

#include "app/components/shell/sheet_layer.h"
#include "app/runtime/lifetime.h"
#include "app/runtime/task.h"
#include "app/screens/dash/purchase/order_payment.h"
#include "app/services/http/http_client.h"

namespace app {

// The sheet a sequence runs for. Its references are touched only while the
// sheet's lifetime holds.
struct SellingSheet {
  HttpClient panel;
  Lifetime& lifetime;
  SheetHandle& handle;
  Gtk::Widget& widget;  // where toasts are shown from
  OrderPayment& payment;
  std::function<void()> redraw;
};

// Creates the order with `save` and moves the sheet to its order step, the
// first method selected. A failure is shown as a toast (`failureKey` when
// the panel says nothing) and logged after `logPrefix`.
Task<void> placeOrder(SellingSheet sheet, std::function<Task<std::string>()> save, bool logMethods,
                      std::string failureKey, std::string logPrefix);

// Pays the sheet's order with the selected method, then closes the sheet:
// a payment address opens in the browser, any other answer counts as paid.
// `onDone` runs once the panel took the payment.
Task<void> payOrder(SellingSheet sheet, std::function<void()> onDone);

}  // namespace app
