#pragma once
// One toast on screen: its card, its entrance and leaving animation and its
// display timer. The toast layer positions it and removes it when it is gone.
#include <gtkmm.h>

#include <chrono>
#include <functional>
#include <string>

#include "app/components/kit/animation_controller.h"
#include "app/components/kit/icon.h"
#include "app/components/shell/clamped_text.h"
#include "app/components/shell/toast_layer.h"
#include "app/runtime/timer.h"

namespace app {

class ToastCard {
 public:
  // `gone` runs once the leaving animation is over; it may destroy the card.
  ToastCard(const std::string& message, ToastType type, std::chrono::milliseconds duration,
            std::function<void(ToastCard&)> gone);
  ToastCard(const ToastCard&) = delete;
  ToastCard& operator=(const ToastCard&) = delete;
  ~ToastCard();

  // The overlay entry: the card plus room around it for its shadow.
  Gtk::Widget& entry() { return entry_; }
  // Where the entry goes inside a layer `width` wide: slid up by the part of
  // the entrance not yet run.
  Gdk::Rectangle placement(int width);
  // Starts the entrance and the display timer (call once it is in a layer).
  void enter();
  // Cancels the timer and runs the entrance backwards; a second call does
  // nothing.
  void leave();
  bool leaving() const { return leaving_; }

 private:
  void applyProgress(double value);
  void followBrightness();

  Gtk::Box entry_;
  Gtk::EventBox hit_;  // the card alone takes the pointer; its shadow does not
  Gtk::Box card_;
  Icon icon_;
  ClampedText text_;  // at most three lines, line height 1.3
  Glib::RefPtr<Gtk::GestureMultiPress> tap_;
  AnimationController progress_{entry_};
  Timer timer_;
  std::chrono::milliseconds duration_;
  std::function<void(ToastCard&)> gone_;
  sigc::connection themeChanged_;
  bool leaving_ = false;
};

}  // namespace app
