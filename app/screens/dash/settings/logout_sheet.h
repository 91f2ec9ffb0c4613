#pragma once
// The sign-out confirmation: what signing out does, a confirm button in the
// error colour and a cancel button.
#include <gtkmm.h>

#include "app/runtime/task.h"

namespace app {

// Completes with true when the user confirmed; the sheet has closed then.
Task<bool> _confirmLogout(Gtk::Widget& context);

}  // namespace app
