#pragma once
// The card surface of the app: a full-width rounded box (radius 14) with a
// hairline border and a soft shadow, in the theme's card colours.
//
// The blurred shadow is costly to render, and every frame of an animation
// inside the card (a latency meter's wave, a spinner) repaints the card
// behind it: the card paints its surface once per size and style into an
// image and reuses it, so such a frame costs only the animated widget.
#include <gtkmm.h>

namespace app {

class AppCard : public Gtk::Box {
 public:
  // `insets`: the space between the card's edge and `child` on each side.
  AppCard(Gtk::Widget& child, int insets);

  // How many times the surface was rendered anew (not reused).
  int surfaceRenders() const { return surfaceRenders_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_style_updated() override;

 private:
  void followBrightness();
  void paintSurface(const Cairo::RefPtr<Cairo::Context>& cr);

  // The background, shadow and border as last rendered, with what they were
  // rendered for; dropped when the style changes.
  Cairo::RefPtr<Cairo::ImageSurface> surface_;
  int surfaceWidth_ = 0, surfaceHeight_ = 0, surfaceScale_ = 0;
  Gtk::Allocation surfaceClip_;
  int surfaceRenders_ = 0;
};

}  // namespace app
