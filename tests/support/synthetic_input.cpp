/*
 * Feeds pointer, button and key input to GTK windows in two ways. Pointer and button input is
 * faked in the X server through XTest and then pumped through the main loop by deliver. Key events
 * are built by hand and given straight to GTK, so sendKey works without XTest.
 */
#include "tests/support/synthetic_input.h"

#include <dlfcn.h>
#include <gdk/gdkx.h>

namespace testing_support {

namespace {

// Loaded at run time: part of every X installation, but not of the
// libraries the tests link.
struct XTest {
  using Motion = int (*)(Display*, int, int, int, unsigned long);
  using Button = int (*)(Display*, unsigned int, int, unsigned long);
  // Both stay null when the library or symbol is not found. movePointerTo and pressButton call
  // them unchecked, so test xtestAvailable first.
  Motion motion = nullptr;
  Button button = nullptr;

  static const XTest& get() {
    // Looked up once, on first use; the library stays loaded, which keeps the pointers valid.
    static const XTest xtest = [] {
      XTest t;
      if (void* lib = dlopen("libXtst.so.6", RTLD_NOW)) {
        t.motion = reinterpret_cast<Motion>(dlsym(lib, "XTestFakeMotionEvent"));
        t.button = reinterpret_cast<Button>(dlsym(lib, "XTestFakeButtonEvent"));
      }
      return t;
    }();
    return xtest;
  }
};

Display* xdisplay() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }

// The server has seen the fake input, its events have reached us, and they
// are handled before the test goes on.
void deliver() {
  gdk_display_sync(gdk_display_get_default());
  while (gdk_events_pending()) g_main_context_iteration(nullptr, FALSE);
}

}  // namespace

bool xtestAvailable() { return XTest::get().motion && XTest::get().button; }

void movePointerTo(Gtk::Window& window, int x, int y) {
  int originX = 0, originY = 0;
  // XTest wants root coordinates: with the window at (100, 50), the point (10, 20) becomes (110,
  // 70). The window must be realized to have an origin.
  window.get_window()->get_origin(originX, originY);
  // Screen -1 means the one the pointer is on, and the final 0 means no delay.
  XTest::get().motion(xdisplay(), -1, originX + x, originY + y, 0);
  deliver();
}

void pressButton(guint number, bool down) {
  XTest::get().button(xdisplay(), number, down, 0);
  deliver();
}

void sendKey(Gtk::Window& window, guint keyval, GdkModifierType modifiers) {
  GdkDisplay* display = gdk_display_get_default();
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &count);
  for (auto type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    // Freeing the event releases its window, so the event needs a reference of its own.
    event->key.window = GDK_WINDOW(g_object_ref(window.get_window()->gobj()));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = keyval;
    event->key.state = modifiers;
    // The first matching key supplies the code; it is 0 when the keymap has no key for `keyval`.
    event->key.hardware_keycode = count > 0 ? keys[0].keycode : 0;
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
  g_free(keys);
}

}  // namespace testing_support
