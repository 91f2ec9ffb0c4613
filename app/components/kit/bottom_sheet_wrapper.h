#pragma once
// The frame of every bottom sheet: a drag handle and the sheet's content in a
// column that takes only the height it needs, up to 85 % of the screen, and
// scrolls beyond that. The sheet's surface (colour, rounded top corners) is
// the sheet layer's; this frame is transparent.
#include <gtkmm.h>

#include <vector>

#include "app/components/kit/view_height.h"

namespace app {

class BottomSheetWrapper : public Gtk::ScrolledWindow {
 public:
  // `children` are managed widgets, placed top to bottom below the handle.
  //
  // `keyboardAware` asks for the bottom space to grow by the on-screen
  // keyboard's height instead of the bottom safe-area inset. A desktop window
  // has neither (typing goes through a physical keyboard, and nothing covers
  // the window's bottom edge), so both kinds of sheet end 16 above the edge.
  explicit BottomSheetWrapper(const std::vector<Gtk::Widget*>& children,
                              bool keyboardAware = false);

  Gtk::Box& column() { return column_; }

 private:
  void limitHeight(int viewHeight);

  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box handle_;
  ViewHeight viewHeight_;
};

}  // namespace app
