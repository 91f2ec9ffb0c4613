#pragma once
// The layers of the app's view, bottom to top: the page stack (Navigator),
// bottom sheets, toasts. Any widget inside the view finds them with
// Shell::of(widget), as a screen finds its navigator or overlay.
#include <gtkmm.h>

#include <memory>

namespace embedding {
class AppView;
}

namespace app {

class Navigator;
class SheetLayer;
class ToastLayer;

class Shell {
 public:
  // Installs the layers into the view; the view owns the shell afterwards.
  static Shell& attach(Gtk::Overlay& view);
  // The shell of the view that holds `widget`; throws std::logic_error when
  // the widget is not inside an attached view.
  static Shell& of(Gtk::Widget& widget);

  Navigator& navigator() { return *navigator_; }
  SheetLayer& sheets() { return *sheets_; }
  ToastLayer& toasts() { return *toasts_; }
  Gtk::Overlay& view() { return view_; }

  ~Shell();

 private:
  explicit Shell(Gtk::Overlay& view);
  void followWindow();
  bool onKeyPress(GdkEventKey* event);
  // Scrolls every list around a control the keyboard moved to, so that it
  // shows clear of the edges.
  void revealFocus(Gtk::Widget* focus);

  Gtk::Overlay& view_;
  Gtk::Window* window_ = nullptr;
  sigc::connection windowKeys_;
  sigc::connection windowFocus_;
  std::unique_ptr<Navigator> navigator_;
  std::unique_ptr<SheetLayer> sheets_;
  std::unique_ptr<ToastLayer> toasts_;
};

}  // namespace app
