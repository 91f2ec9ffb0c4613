#pragma once
// The top bar of a page pushed over the dashboard: a back arrow, the title
// (one line, cut with an ellipsis) and the page's icon actions at the right
// end. Every pushed page uses this one bar, so they all look and read alike.
#include <gtkmm.h>

#include <functional>
#include <string>

#include "app/components/kit/icon.h"
#include "app/components/kit/pressable.h"

namespace app {

class Screen;

class PageTopBar : public Gtk::Box {
 public:
  // The back arrow runs `onBack`; without one it pops `page` off the
  // navigator.
  PageTopBar(Screen& page, const Glib::ustring& title, std::function<void()> onBack = {});

  void setTitle(const Glib::ustring& title) { title_.set_text(title); }
  Glib::ustring title() const { return title_.get_text(); }
  // Where the page puts actions of its own making.
  Gtk::Box& actions() { return actions_; }
  // An icon button at the right end, named `name` (also its tooltip). The
  // bar owns it.
  Pressable& addAction(const std::string& icon, const Glib::ustring& name,
                       std::function<void()> onTap);

 private:
  Screen& page_;
  Icon backIcon_;
  Pressable back_;
  Gtk::Label title_;
  Gtk::Box actions_{Gtk::ORIENTATION_HORIZONTAL};
};

}  // namespace app
