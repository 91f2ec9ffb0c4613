#pragma once
// The dashboard's home tab: the map, the connection and node cards and the
// subscription card over the engine of HomePageState, which lives as long
// as the tab. The arrangement follows the window's shape.
#include <gtkmm.h>

#include <functional>
#include <memory>
#include <optional>

#include "app/screens/dash/home/home_page_state.h"

namespace app {

class AppServices;

class HomePage : public Gtk::Box {
 public:
  // `onOpenPlans` switches the dashboard to its plans tab.
  HomePage(AppServices& services, std::function<void()> onOpenPlans);
  ~HomePage() override;

  HomePageState& state() { return *state_; }
  std::optional<HomeLayoutKind> layout() const { return layout_; }

 protected:
  void on_realize() override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void arrange(int width, int height);
  void clear();

  std::unique_ptr<HomePageState> state_;
  std::optional<HomeLayoutKind> layout_;
  double scale_ = 1;
  sigc::connection firstArrange_;
  sigc::connection rearrange_;
  sigc::connection languageChanged_;
};

}  // namespace app
