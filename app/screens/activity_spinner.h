#pragma once
// The indeterminate progress circle of mobile apps: an arc in the theme's
// primary colour that grows, shrinks and turns. Animates only while shown.
#include <gtkmm.h>

#include "app/components/kit/animation_controller.h"

namespace app {

class ActivitySpinner : public Gtk::DrawingArea {
 public:
  explicit ActivitySpinner(double radius);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  void onTick(double t);

  double radius_;
  double phase_ = 0;  // 0..1 within the current turn
  int turns_ = 0;     // completed turns, so each one starts where the last ended
  AnimationController animation_;
};

}  // namespace app
