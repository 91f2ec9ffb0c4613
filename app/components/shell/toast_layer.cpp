#include "app/components/shell/toast_layer.h"

#include <algorithm>

#include "app/components/shell/toast_card.h"

namespace app {

ToastLayer::ToastLayer(Gtk::Overlay& view) : view_(view) {
  layer_.get_style_context()->add_class("oc-toast-layer");
  layer_.signal_get_child_position().connect(sigc::mem_fun(*this, &ToastLayer::place), false);
  view_.add_overlay(layer_);
  view_.set_overlay_pass_through(layer_, true);
  // Hidden while empty: an overlay child that is shown takes part in
  // picking and drawing even when there is nothing in it.
  layer_.hide();
}

ToastLayer::~ToastLayer() {
  // The cards go first: their timers and animations end with them, and
  // nothing is removed from the view afterwards.
  cards_.clear();
}

void ToastLayer::show(const std::string& message, ToastType type,
                      std::chrono::milliseconds duration) {
  auto card = std::make_unique<ToastCard>(message, type, duration,
                                          [this](ToastCard& gone) { remove(gone); });
  ToastCard& shown = *card;
  cards_.push_back(std::move(card));
  // Each toast is an entry of its own; a later one lies over the earlier ones.
  layer_.add_overlay(shown.entry());
  layer_.set_overlay_pass_through(shown.entry(), true);
  layer_.show();
  shown.enter();
}

std::size_t ToastLayer::count() const {
  return cards_.size();
}

bool ToastLayer::place(Gtk::Widget* child, Gdk::Rectangle& allocation) {
  for (auto& card : cards_) {
    if (&card->entry() != child) continue;
    allocation = card->placement(layer_.get_allocated_width());
    return true;
  }
  return false;
}

void ToastLayer::remove(ToastCard& card) {
  auto it = std::find_if(cards_.begin(), cards_.end(),
                         [&card](const auto& entry) { return entry.get() == &card; });
  if (it == cards_.end()) return;
  std::unique_ptr<ToastCard> gone = std::move(*it);
  cards_.erase(it);
  // Gtk::Bin hides the Container overload that takes a child.
  static_cast<Gtk::Container&>(layer_).remove(gone->entry());
  if (cards_.empty()) layer_.hide();
}

}  // namespace app
