#pragma once
// Signing in to the panel with an address and a password, as the sign-in
// form and the registration (right after the account is made) both do.
#include <string>

#include "app/runtime/task.h"

namespace app {

class PanelSession;

// POSTs the credentials and stores the session token the panel hands back.
// Throws when the request fails, when the answer carries no usable token
// (with a message meant for the log, not the user), or when storing fails.
// The session must outlive the task.
Task<void> signInToPanel(PanelSession& panel, std::string email, std::string password);

}  // namespace app
