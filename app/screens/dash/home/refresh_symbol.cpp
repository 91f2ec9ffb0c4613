#include "app/screens/dash/home/refresh_symbol.h"

#include "app/components/theme/theme.h"
#include "app/screens/dash/home/home_page_state.h"

namespace app {

RefreshSymbol::RefreshSymbol(HomePageState& state, double size)
    : state_(state), icon_("refresh", size), spin_(icon_) {
  spin_.onTick([this](double turn) { icon_.setRotation(turn); });
  pressable_ = std::make_unique<Pressable>(icon_, [this] { detach(state_.engine().refreshSubscription()); });
  pressable_->setAccessibleNameKey("common.refresh");
  pack_start(*pressable_, Gtk::PACK_SHRINK);
  set_valign(Gtk::ALIGN_CENTER);
  show_all();
  update();
}

void RefreshSymbol::update() {
  icon_.setColor(Theme::instance().scheme().outline);
  if (state_.engine().reloading()) {
    if (!spin_.running()) spin_.repeat(std::chrono::milliseconds(700));
  } else if (spin_.running()) {
    // Back to where it started.
    spin_.stop();
    spin_.setValue(0);
  }
}

}  // namespace app
