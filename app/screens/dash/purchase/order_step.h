#pragma once
// The buy sheet's second step: the panel's amounts for the new order, the
// payment methods with their handling fees, and what will be paid.
#include <gtkmm.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "app/screens/activity_spinner.h"
#include "app/screens/dash/purchase/buy_sheet_state.h"
#include "app/screens/dash/purchase/payment_method_row.h"
#include "app/screens/tinted_box.h"

namespace app {

class OrderStep : public Gtk::Box {
 public:
  // `selectMethod` gets the id of the method tapped.
  OrderStep(const BuySheetState& state, std::function<void(std::int64_t)> selectMethod);

  // Shows the state as it is now.
  void update();

 private:
  void updateMethods();
  void updateSummary();

  const BuySheetState& state_;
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
