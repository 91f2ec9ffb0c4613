#pragma once
// The subscription card's refresh symbol: a tap reloads the subscription,
// and the symbol turns (700 ms a turn) while a reload runs.
#include <gtkmm.h>

#include <memory>

#include "app/components/kit/animation_controller.h"
#include "app/components/kit/icon.h"
#include "app/components/kit/pressable.h"

namespace app {

class HomePageState;

class RefreshSymbol : public Gtk::Box {
 public:
  RefreshSymbol(HomePageState& state, double size);

  // Starts or stops the turning from the state's refresh flag.
  void update();

 private:
  HomePageState& state_;
  Icon icon_;
  AnimationController spin_;
  std::unique_ptr<Pressable> pressable_;
};

}  // namespace app
