#pragma once
// The frame of the account pages pushed over the sign-in screen: a top bar
// whose back arrow closes the page, then the page's title and subtitle in
// the place the sign-in form has them.
#include <gtkmm.h>

#include <memory>

#include "app/components/kit/icon.h"
#include "app/components/kit/pressable.h"
#include "app/components/shell/screen.h"

namespace app {

class AuthPageFrame : public Screen {
 public:
  AuthPageFrame(const Glib::ustring& title, const Glib::ustring& subtitle);
  ~AuthPageFrame() override;

 private:
  void close();

  Gtk::Box topBar_{Gtk::ORIENTATION_HORIZONTAL};
  Icon backIcon_;
  Pressable back_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label title_, subtitle_;
};

}  // namespace app
