#pragma once
// One payment method on the buy sheet's order step: a payment symbol, the
// method's name, its handling fee on the order when there is one, and a
// radio mark; tinted and outlined in the primary colour while chosen.
#include <gtkmm.h>

#include <cstdint>
#include <functional>

#include "app/components/kit/icon.h"
#include "app/models/payment_data.h"
#include "app/screens/dash/purchase/choice_tile.h"

namespace app {

class PaymentMethodRow : public ChoiceTile {
 public:
  // `fee`: the method's fee on the order, in fen.
  PaymentMethodRow(const PaymentData& method, std::int64_t fee, std::function<void()> onTap);

  // Also takes the colours of the current theme.
  void update(bool selected);

 private:
  Icon symbol_;
  Gtk::Box texts_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label name_, fee_;
  Icon radio_;
};

}  // namespace app
