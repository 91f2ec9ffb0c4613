#pragma once
// The height of the screen a control sits on: the content of its window (the
// app's view, below any title bar). Sheets and forms size themselves by it.
#include <gtkmm.h>

#include <functional>

namespace app {

class ViewHeight {
 public:
  // `changed` runs when `widget` arrives in a window and whenever that
  // window's content changes height.
  ViewHeight(Gtk::Widget& widget, std::function<void(int)> changed);
  ViewHeight(const ViewHeight&) = delete;
  ViewHeight& operator=(const ViewHeight&) = delete;
  ~ViewHeight();

  // 0 while the widget is in no window.
  int height() const { return height_; }

 private:
  void attach();
  void measure();

  Gtk::Widget& widget_;
  std::function<void(int)> changed_;
  int height_ = 0;
  sigc::connection hierarchy_, allocation_;
};

}  // namespace app
