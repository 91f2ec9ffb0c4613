#pragma once
// The second step of the sheets that sell: the panel's amounts for the new
// order, the payment methods with their handling fees, and what will be paid.
#include <gtkmm.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "app/screens/activity_spinner.h"
#include "app/screens/dash/purchase/order_payment.h"
#include "app/screens/dash/purchase/payment_method_row.h"
#include "app/screens/tinted_box.h"

namespace app {

class OrderStep : public Gtk::Box {
 public:
  // Draws the order's cost rows into the box it is given.
  using CostRows = std::function<void(const OrderPayment&, Gtk::Box&)>;

  // `selectMethod` gets the id of the method tapped.
  OrderStep(const OrderPayment& state, CostRows costRows,
            std::function<void(std::int64_t)> selectMethod);

  // A plan order's rows: what the panel deducted, then the order amount.
  static void planOrderCosts(const OrderPayment& state, Gtk::Box& rows);

  // Shows the state as it is now.
  void update();

 private:
  void updateMethods();
  void updateSummary();

  const OrderPayment& state_;
  CostRows costRows_;
  std::function<void(std::int64_t)> selectMethod_;
  Gtk::Label title_;
  TintedBox costs_;
  Gtk::Stack methodsSlot_;
  ActivitySpinner methodsLoading_;
  Gtk::Label noMethods_;
  Gtk::Box methodList_{Gtk::ORIENTATION_VERTICAL};
  std::vector<PaymentMethodRow*> methodRows_;
  Gtk::Box summary_{Gtk::ORIENTATION_VERTICAL};
};

}  // namespace app
