#pragma once
// The compact subscription card of the portrait and landscape-phone
// layouts: while loading a spinner; after a failed first load the error and
// a retry; without a plan the way to buy one; with a plan its name, state,
// traffic used and expiry, and the traffic-reset and renew actions when
// they apply.
#include <gtkmm.h>

#include <memory>

#include "app/components/kit/icon.h"
#include "app/components/kit/icon_badge.h"
#include "app/components/kit/pressable.h"
#include "app/components/kit/tinted_pill.h"
#include "app/screens/activity_spinner.h"
#include "app/screens/dash/home/refresh_symbol.h"
#include "app/screens/dash/home/subscribe_actions.h"
#include "app/screens/dash/home/traffic_bar.h"

namespace app {

class HomePageState;

class SubscribeCard : public Gtk::Box {
 public:
  SubscribeCard(HomePageState& state, double s);

  void update();

  // Which face shows: "loading", "error", "no_plan" or "plan".
  Glib::ustring face() const { return faces_.get_visible_child_name(); }
  bool resetShown() const { return reset_->get_visible(); }
  bool renewShown() const { return renew_->get_visible(); }
  Pressable& resetAction() { return *reset_; }
  Pressable& renewAction() { return *renew_; }

 private:
  void buildError();
  void buildNoPlan();
  void buildPlan();
  void updatePlan();
  void openReset();
  void openRenew();

  HomePageState& state_;
  double s_;
  Gtk::Stack faces_;
  ActivitySpinner spinner_;
  // Error
  Gtk::Box errorRow_{Gtk::ORIENTATION_HORIZONTAL};
  Icon warning_;
  Gtk::Label errorText_;
  TintedPill retryPill_{8};
  Gtk::Label retryLabel_;
  std::unique_ptr<Pressable> retry_;
  // No plan
  Gtk::Box noPlan_{Gtk::ORIENTATION_VERTICAL};
  IconBadge rocketBadge_;
  Icon rocket_;
  Gtk::Label noPlanTitle_, noPlanHint_;
  AlreadyPurchasedButton* alreadyPurchased_ = nullptr;
  // Plan
  Gtk::Box plan_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label planName_;
  RefreshSymbol refresh_;
  TintedPill badge_{99};
  Gtk::Label badgeText_;
  TrafficBar bar_;
  Icon usageIcon_, clockIcon_;
  Gtk::Label usedText_, percentText_, expiryText_;
  Gtk::Box actions_{Gtk::ORIENTATION_HORIZONTAL};
  TintedPill resetPill_{8}, renewPill_{8};
  Gtk::Label resetLabel_, renewLabel_;
  Pressable* reset_ = nullptr;
  Pressable* renew_ = nullptr;
};

}  // namespace app
