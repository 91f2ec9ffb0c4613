#pragma once
// One plan on the plans page: its name and traffic, its description
// (through RichContent), and a buy button for its cheapest period, which
// shows that price ("from" it when the plan sells several periods). A plan
// that sells no period shows "free" and cannot be bought here.
#include <gtkmm.h>

#include <cstdint>
#include <functional>
#include <string>

#include "app/components/kit/app_button.h"
#include "app/components/kit/tinted_pill.h"
#include "app/models/plan_data.h"

namespace app {

class PlanCard : public Gtk::Box {
 public:
  // Called with the plan, the period's label, its key and its price in fen.
  using BuyAction = std::function<void(const PlanData& plan, const std::string& periodLabel,
                                       const std::string& periodKey, std::int64_t price)>;

  PlanCard(PlanData plan, BuyAction onBuy);
  ~PlanCard() override;

  const PlanData& plan() const { return plan_; }
  // nullptr for a plan that sells nothing.
  AppButton* buyButton() { return buy_.get(); }
  // The footer's text: the price, "from" the cheapest price, or "free".
  Glib::ustring footerText() const;

 private:
  void buy();
  void restyle();

  PlanData plan_;
  BuyAction onBuy_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box header_{Gtk::ORIENTATION_HORIZONTAL, 10};
  Gtk::Label name_;
  TintedPill traffic_{8};
  Gtk::Label trafficText_;
  Gtk::Box divider_;
  Gtk::Label free_;
  std::unique_ptr<AppButton> buy_;
};

}  // namespace app
