#pragma once
// The compact subscription card: the plan, traffic used of the quota and
// the expiry; while loading a spinner, after a failed first load the error
// with a retry, and without a plan the way to the plans tab.
#include <gtkmm.h>

#include "app/components/kit/app_button.h"
#include "app/components/kit/icon.h"
#include "app/components/kit/pressable.h"
#include "app/screens/activity_spinner.h"

namespace app {

class HomePageState;

class SubscribeCard : public Gtk::Box {
 public:
  SubscribeCard(HomePageState& state, double s);

  void update();

 private:
  HomePageState& state_;
  double s_;
  Gtk::Stack faces_;
  ActivitySpinner spinner_;
  Gtk::Box errorFace_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label errorText_;
  std::unique_ptr<Pressable> retry_;
  Gtk::Box planFace_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box planHeader_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Label planCaption_, planName_, traffic_, expiry_;
  Gtk::ProgressBar usage_;
  Gtk::Box emptyFace_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label emptyText_;
  AppButton buyNow_;
};

}  // namespace app
