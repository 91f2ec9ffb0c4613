#pragma once
// The dashboard's home tab: the map, the connection and node cards and the
// subscription card over the engine of HomePageState, which lives as long
// as the tab.
#include <gtkmm.h>

#include <functional>
#include <memory>

#include "app/screens/dash/home/home_page_state.h"

namespace app {

class HomePage : public Gtk::Box {
 public:
  // `onOpenPlans` switches the dashboard to its plans tab.
  explicit HomePage(std::function<void()> onOpenPlans);
  ~HomePage() override;

  HomePageState& state() { return *state_; }

 protected:
  void on_realize() override;

 private:
  std::unique_ptr<HomePageState> state_;
};

}  // namespace app
