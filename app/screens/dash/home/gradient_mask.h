#pragma once
// The veil between the portrait map and the cards: the page colour fades
// out below the top edge, leaves the middle clear, and comes back towards
// the bottom so the cards stand on a calm ground. It takes no input.
#include <gtkmm.h>

namespace app {

class GradientMask : public Gtk::DrawingArea {
 public:
  GradientMask();

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
};

}  // namespace app
