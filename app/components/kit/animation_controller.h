#pragma once
// A value running between 0 and 1 over time, ticked by a widget's frame clock
// and timed by the app's Clock (so tests can drive it). The frame clock is
// only asked for frames while the widget is mapped: a run on a widget that is
// hidden (a stack's other page, a spinner set invisible) holds no tick
// callback, so it costs nothing, and picks up where the time says once the
// widget shows again.
#include <gtkmm.h>

#include <chrono>
#include <functional>

#include "app/runtime/clock.h"

namespace app {

class AnimationController {
 public:
  using Duration = std::chrono::milliseconds;

  explicit AnimationController(Gtk::Widget& host, double initial = 0);
  AnimationController(const AnimationController&) = delete;
  AnimationController& operator=(const AnimationController&) = delete;
  ~AnimationController();

  double value() const { return value_; }
  // A run is under way (ticking or waiting for its widget to show).
  bool running() const { return running_; }

  // Runs to 1 (forward) or 0 (reverse). `duration` is the time of a full run;
  // a run that starts part-way takes the matching part of it.
  void forward(Duration duration, std::function<void()> done = nullptr);
  void reverse(Duration duration, std::function<void()> done = nullptr);
  // Runs from 0 to 1 again and again until stopped.
  void repeat(Duration period);
  void stop();
  void setValue(double value);

  // Called on every change of the value.
  void onTick(std::function<void(double)> tick) { tick_ = std::move(tick); }

 private:
  void runTo(double target, Duration duration, std::function<void()> done);
  void startTicking();
  void attachTick();
  void detachTick();
  static gboolean onFrame(GtkWidget*, GdkFrameClock*, gpointer self);
  static void onMap(GtkWidget*, gpointer self);
  static void onUnmap(GtkWidget*, gpointer self);
  void advance();

  Gtk::Widget& host_;
  double value_;
  double from_ = 0, target_ = 0;
  bool repeating_ = false;
  Clock::TimePoint start_{};
  Duration duration_{};
  bool running_ = false;
  guint tickId_ = 0;
  gulong mapHandler_ = 0, unmapHandler_ = 0;
  std::function<void(double)> tick_;
  std::function<void()> done_;
};

}  // namespace app
