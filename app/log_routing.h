#pragma once
// Sends what would otherwise bypass the app's log into `appLogger`, so the
// ring that users hand to support holds it too: GLib and GTK messages, and
// errors that end a task nobody awaited.
#include <glib.h>

#include <string>

namespace app {

// Installs both routes; later calls do nothing. Call from the main thread:
// messages logged on other threads reach the logger through the main loop.
void routeDiagnosticsToAppLogger();

// One GLib message as the log shows it, "[Gtk-WARNING] text", keeping the
// domain and level words GLib itself prints.
std::string glibLogLine(const char* domain, GLogLevelFlags level, const char* message);

}  // namespace app
