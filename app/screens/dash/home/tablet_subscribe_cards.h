#pragma once
// The subscription on a landscape tablet: three cards stacked in the right
// column (the plan, the expiry with the days left, the traffic ring); a
// spinner, a retry text or one "buy a plan" card in the other states. This
// form has no reset or renew actions.
#include <gtkmm.h>

#include "app/components/kit/circular_progress_painter.h"
#include "app/components/kit/icon.h"
#include "app/components/kit/icon_badge.h"
#include "app/components/kit/pressable.h"
#include "app/screens/activity_spinner.h"
#include "app/screens/dash/home/refresh_symbol.h"
#include "app/screens/dash/home/subscribe_actions.h"

namespace app {

class HomePageState;

class TabletSubscribeCards : public Gtk::Stack {
 public:
  TabletSubscribeCards(HomePageState& state, double s);

  void update();

  Glib::ustring daysText() const { return days_.get_text(); }
  bool daysShown() const { return daysColumn_.get_visible(); }
  Glib::ustring expiryLine() const { return expiry_.get_text(); }
  const Icon& clockIcon() const { return clockIcon_; }
  const Gtk::Label& expiryLabel() const { return expiry_; }
  const Gtk::Label& daysLabel() const { return days_; }

 private:
  Gtk::Box& card(Gtk::Box& content);
  void buildNoPlan();
  void buildCards();
  void updateCards();
  void fitRing();

  HomePageState& state_;
  double s_;
  ActivitySpinner spinner_;
  Gtk::Label retryText_;
  std::unique_ptr<Pressable> retry_;
  // No plan
  Gtk::Box noPlan_{Gtk::ORIENTATION_VERTICAL};
  IconBadge rocketBadge_;
  Icon rocket_;
  Gtk::Label noPlanTitle_, noPlanHint_;
  AlreadyPurchasedButton* alreadyPurchased_ = nullptr;
  // The three cards
  Gtk::Grid cards_;
  IconBadge premiumBadge_, clockBadge_;
  Icon premium_, clockIcon_;
  Gtk::Label planCaption_, planName_, expiryCaption_, expiry_, resetIn_, days_, daysUnit_;
  Gtk::Box daysColumn_{Gtk::ORIENTATION_VERTICAL};
  RefreshSymbol refresh_;
  Gtk::Label trafficCaption_, trafficAmount_;
  Gtk::Box ringArea_;
  Gtk::Overlay ringOverlay_;
  CircularProgressPainter ring_;
  Gtk::Box ringCenter_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label ringPercent_, ringSign_;
  int ringSide_ = 0;
};

}  // namespace app
