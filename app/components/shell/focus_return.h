#pragma once
// Where the keyboard focus was before a sheet or a page covered it, so that
// closing the cover gives it back there (to the card that opened a sheet, to
// the row that pushed a page). Holds the widget weakly: one that went away
// meanwhile is simply not refocused.
#include <gtkmm.h>

namespace app {

class FocusReturn {
 public:
  FocusReturn();
  FocusReturn(const FocusReturn&) = delete;
  FocusReturn& operator=(const FocusReturn&) = delete;
  ~FocusReturn();

  // Remembers the focus widget of `window` (none when it has no focus).
  void remember(Gtk::Window* window);
  // Focuses the remembered widget again if it is still on screen; false when
  // there was none or it is gone or hidden.
  bool restore();

 private:
  GWeakRef widget_;
};

}  // namespace app
