#pragma once
// A password input of the password sheet: filled, rounded (radius 10),
// borderless, the text hidden behind "•" until the eye button shows it.
#include <gtkmm.h>

#include "app/components/kit/ios_style_input.h"

namespace app {

class PasswordField : public IosStyleInput {
 public:
  // `buffer` holds the text (the sheet's); Enter moves to the next field
  // unless `last`.
  PasswordField(const Glib::ustring& hint, Glib::RefPtr<Gtk::EntryBuffer> buffer, bool last,
                Submitted onSubmitted = nullptr);
};

}  // namespace app
