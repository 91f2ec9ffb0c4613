#pragma once
// One switch tile of the connection card: a tinted symbol, the title over
// the state text, and a dot, all green while the switch is on. The tile
// shows a new state as soon as the owner sets it, before the operation
// behind it ends.
#include <gtkmm.h>

#include <functional>
#include <memory>

#include "app/components/kit/app_card.h"
#include "app/components/kit/icon.h"
#include "app/components/kit/icon_badge.h"
#include "app/components/kit/pressable.h"

namespace app {

class ModeTile : public Gtk::Box {
 public:
  // `s` scales every size (the home tab's scale factor).
  ModeTile(const Glib::ustring& title, const std::string& symbol, double s,
           std::function<void()> onTap);

  // `tappable`: whether taps reach the action (only while the core runs);
  // `busy`: the switch is on its way to the new state.
  void update(bool on, bool tappable, bool busy = false);
  bool on() const { return on_; }
  Pressable& pressable() { return *pressable_; }

 private:
  void repaint();

  double s_;
  bool on_ = false;
  Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL};
  IconBadge badge_;
  Icon icon_;
  Gtk::Box texts_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label title_, value_;
  Gtk::DrawingArea dot_;
  std::unique_ptr<AppCard> card_;
  std::unique_ptr<Pressable> pressable_;
};

}  // namespace app
