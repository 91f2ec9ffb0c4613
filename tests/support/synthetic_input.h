#pragma once
// Input for widget tests as a user gives it: the real pointer and buttons
// through the XTest extension (so the X server and GDK pick the window under
// the pointer), and key events handed to a window as the window system would.
#include <gtkmm.h>

namespace testing_support {

// Whether the XTest library could be loaded (tests skip without it).
bool xtestAvailable();

// Moves the pointer to (x, y) in `window`'s coordinates, then lets the
// resulting events reach the app.
void movePointerTo(Gtk::Window& window, int x, int y);
// Presses or releases pointer button `number`, then lets the events arrive.
void pressButton(guint number, bool down);
// One key press and release, delivered to `window` and its focus widget.
void sendKey(Gtk::Window& window, guint keyval, GdkModifierType modifiers = GdkModifierType(0));

}  // namespace testing_support
