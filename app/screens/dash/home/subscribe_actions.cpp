#include "app/screens/dash/home/subscribe_actions.h"

#include <cmath>

#include "app/components/theme/theme.h"
#include "app/platform/localization.h"
#include "app/screens/dash/home/home_page_state.h"
#include "app/screens/dash/home/home_style.h"
#include "app/screens/text_style.h"

namespace app {

Gtk::Widget* buyNowButton(HomePageState& state, double s) {
  auto* pill = Gtk::manage(new TintedPill(10));
  auto* label = Gtk::manage(new Gtk::Label(tr("home.buy_now")));
  setTextStyle(*label, 13 * s, Pango::WEIGHT_BOLD, Color{1, 1, 1, 1});
  pill->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  pill->setPadding(0, scaled(9, s));
  auto paint = [pill] { pill->setFill(Theme::instance().scheme().primary); };
  paint();
  // The lambda holds a bare pointer to the pill; track_obj drops the connection with the pill, so
  // a later theme change cannot reach a destroyed widget.
  Theme::instance().signal_changed().connect(sigc::track_obj(paint, *pill));
  // The callback is read at the tap, so it may be set after the button is built; an empty one
  // makes the tap do nothing.
  auto* button = Gtk::manage(new Pressable(*pill, [&state] {
    if (state.onOpenPlans()) state.onOpenPlans()();
  }));
  button->setAccessibleName(tr("home.buy_now"));
  button->set_hexpand(true);
  return button;
}

AlreadyPurchasedButton::AlreadyPurchasedButton(HomePageState& state, double s)
    : state_(state), s_(s), spinner_(7 * s) {
  label_.set_text(tr("home.already_purchased"));
  face_.add(label_);
  face_.add_overlay(spinner_);
  // Keeps the spinner out of show_all() below; update() alone decides when it shows.
  spinner_.set_no_show_all(true);
  pill_.pack_start(face_, Gtk::PACK_EXPAND_WIDGET);
  pill_.setPadding(scaled(16, s), scaled(9, s));
  pressable_ = std::make_unique<Pressable>(pill_, [this] { detach(state_._manualRefresh()); });
  pressable_->setAccessibleName(tr("home.already_purchased"));
  pack_start(*pressable_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  Theme::instance().signal_changed().connect(sigc::mem_fun(*this, &AlreadyPurchasedButton::update));
  update();
}

void AlreadyPurchasedButton::update() {
  const Color primary = Theme::instance().scheme().primary;
  const bool refreshing = state_.refreshing();
  pill_.setFill(primary.withAlpha(refreshing ? 0.05 : 0.10));
  // The text keeps its room so the button does not shrink under the spinner.
  setTextStyle(label_, 13 * s_, Pango::WEIGHT_BOLD, refreshing ? primary.withAlpha(0) : primary);
  spinner_.set_visible(refreshing);
  pressable_->setEnabled(!refreshing);
}

}  // namespace app
