#pragma once
// The top bar of a page pushed over the dashboard: a back arrow that closes
// the page, the title (one line, cut with an ellipsis) and room for the
// page's actions at the right end.
#include <gtkmm.h>

#include "app/components/kit/icon.h"
#include "app/components/kit/pressable.h"

namespace app {

class Screen;

class PageTopBar : public Gtk::Box {
 public:
  // The back arrow pops `page` off the navigator.
  PageTopBar(Screen& page, const Glib::ustring& title);

  void setTitle(const Glib::ustring& title) { title_.set_text(title); }
  // Where the page puts its actions.
  Gtk::Box& actions() { return actions_; }

 private:
  Screen& page_;
  Icon backIcon_;
  Pressable back_;
  Gtk::Label title_;
  Gtk::Box actions_{Gtk::ORIENTATION_HORIZONTAL};
};

}  // namespace app
