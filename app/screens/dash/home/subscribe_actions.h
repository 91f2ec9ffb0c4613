#pragma once
// The two actions of a subscription without a plan, shared by the compact
// and the tablet card: buy now (to the plans tab) and "already purchased"
// (a manual reload that shows a spinner while it runs).
#include <gtkmm.h>

#include <memory>

#include "app/components/kit/pressable.h"
#include "app/components/kit/tinted_pill.h"
#include "app/screens/activity_spinner.h"

namespace app {

class HomePageState;

// A full-width primary pill calling the tab's onOpenPlans (managed).
Gtk::Widget* buyNowButton(HomePageState& state, double s);

class AlreadyPurchasedButton : public Gtk::Box {
 public:
  AlreadyPurchasedButton(HomePageState& state, double s);

  // Follows the state's refreshing flag.
  void update();

 private:
  HomePageState& state_;
  double s_;
  TintedPill pill_{10};
  Gtk::Overlay face_;
  Gtk::Label label_;
  ActivitySpinner spinner_;
  std::unique_ptr<Pressable> pressable_;
};

}  // namespace app
