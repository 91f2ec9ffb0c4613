#pragma once
// A box whose stylesheet surface — background, border and blurred shadow —
// is rendered once per size, scale and style into an image and painted from
// there. GTK 3 blurs a box shadow again at every repaint, and a card or a
// floating bar repaints at every frame of whatever animates inside or under
// it (a latency meter's wave, a spinner, a list scrolling beneath).
//
// The shadow's blur differs between the themes, which a named colour cannot
// carry: the box carries the theme's brightness as the "oc-dark" class.
#include <gtkmm.h>

namespace app {

class CachedSurfaceBox : public Gtk::Box {
 public:
  CachedSurfaceBox(Gtk::Orientation orientation, const char* styleClass);

  // How many times the surface was rendered anew (not reused).
  int surfaceRenders() const { return surfaceRenders_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_style_updated() override;

 private:
  void followBrightness();
  void paintSurface(const Cairo::RefPtr<Cairo::Context>& cr);

  // The surface as last rendered, with what it was rendered for; dropped
  // when the style changes.
  Cairo::RefPtr<Cairo::ImageSurface> surface_;
  int surfaceWidth_ = 0, surfaceHeight_ = 0, surfaceScale_ = 0;
  Gtk::Allocation surfaceClip_;
  int surfaceRenders_ = 0;
};

}  // namespace app
