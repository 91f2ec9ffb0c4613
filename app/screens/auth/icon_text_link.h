#pragma once
// A text button of the sign-in form: a small icon (16) and a line of text in
// the primary colour, as wide as its content, with the press effect of the
// app's tap targets.
#include <gtkmm.h>

#include <functional>
#include <string>

#include "app/components/kit/icon.h"
#include "app/components/kit/pressable.h"

namespace app {

class IconTextLink : public Gtk::Box {
 public:
  // Assistive tools and tests find it by `text`.
  IconTextLink(const std::string& icon, const Glib::ustring& text, std::function<void()> onTap);

  Pressable& target() { return target_; }

 private:
  Gtk::Box content_{Gtk::ORIENTATION_HORIZONTAL};
  Icon icon_;
  Gtk::Label label_;
  Pressable target_;
};

}  // namespace app
