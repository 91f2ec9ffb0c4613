#pragma once
// The application's "quit" action: the user's own request to end the app
// (Ctrl+Q in the window, the tray's quit item, or over the session bus). The
// exit-request listener installs it and runs the clean-up before exit.
#include <gio/gio.h>

namespace app {

inline constexpr const char* kQuitAction = "quit";

// Activates the running application's quit action; nothing without an
// application or before the listener installed it.
inline void requestExit() {
  GApplication* application = g_application_get_default();
  if (application != nullptr &&
      g_action_map_lookup_action(G_ACTION_MAP(application), kQuitAction) != nullptr) {
    g_action_group_activate_action(G_ACTION_GROUP(application), kQuitAction, nullptr);
  }
}

}  // namespace app
