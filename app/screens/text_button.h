#pragma once
// A borderless text button: a line of text in a colour of the stylesheet
// ("oc-primary-text", "oc-error-text"), with the press effect of the app's
// tap targets. Assistive tools find it by its text.
#include <gtkmm.h>

#include <functional>

#include "app/components/kit/pressable.h"

namespace app {

class TextButton : public Gtk::Box {
 public:
  TextButton(const Glib::ustring& text, const char* colorClass, double textSize,
             std::function<void()> onTap);

 private:
  Gtk::Label label_;
  Pressable target_;
};

}  // namespace app
