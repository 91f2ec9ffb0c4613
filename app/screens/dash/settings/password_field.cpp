#include "app/screens/dash/settings/password_field.h"

namespace app {

PasswordField::PasswordField(const Glib::ustring& hint, Glib::RefPtr<Gtk::EntryBuffer> buffer,
                             bool last, Submitted onSubmitted)
    : IosStyleInput(hint, true, last ? TextInputAction::Done : TextInputAction::Next, std::nullopt,
                    std::move(buffer), std::move(onSubmitted)) {
}

}  // namespace app
