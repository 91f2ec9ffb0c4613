#pragma once
// The buy sheet's first step: the plan's name, its billing periods as chips,
// the coupon field with its check and message, and the estimated cost.
#include <gtkmm.h>

#include <functional>
#include <string>
#include <vector>

#include "app/components/kit/app_button.h"
#include "app/components/kit/icon.h"
#include "app/components/kit/ios_style_input.h"
#include "app/screens/activity_spinner.h"
#include "app/screens/dash/purchase/buy_sheet_state.h"
#include "app/screens/dash/purchase/period_chip.h"
#include "app/screens/tinted_box.h"

namespace app {

class PlanStep : public Gtk::Box {
 public:
  struct Actions {
    std::function<void(const PeriodOption&)> selectPeriod;
    std::function<void()> checkCoupon;
  };

  PlanStep(const BuySheetState& state, Actions actions);

  // Shows the state as it is now.
  void update();
  // The coupon field's text, trimmed.
  std::string couponCode() const;

 private:
  const BuySheetState& state_;
  Actions actions_;
  Gtk::Label name_;
  Gtk::FlowBox chips_;
  std::vector<PeriodChip*> chipList_;
  Glib::RefPtr<Gtk::EntryBuffer> coupon_;
  Gtk::Box couponRow_{Gtk::ORIENTATION_HORIZONTAL};
  IosStyleInput couponInput_;
  Icon couponApplied_;
  Gtk::Stack verifySlot_;
  AppButton verify_;
  ActivitySpinner checking_;
  Gtk::Label couponMessage_;
  TintedBox costs_;
};

}  // namespace app
