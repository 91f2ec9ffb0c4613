#pragma once
// A Material symbol drawn by its ligature name ("home", "wifi_off") from the
// Material Icons font, crisp at any size.
#include <gtkmm.h>

#include <optional>
#include <string>

#include "app/components/theme/color.h"

namespace app {

class Icon : public Gtk::DrawingArea {
 public:
  // Without a colour the icon takes the CSS "color" of its style context, so
  // the stylesheet and :hover/:disabled states apply.
  explicit Icon(std::string name, double size = 24, std::optional<Color> color = std::nullopt);

  void setName(const std::string& name);
  void setColor(std::optional<Color> color);
  // Turns the symbol about its centre (1 = a full turn): the spinning
  // refresh symbol.
  void setRotation(double turns);
  const std::string& name() const { return name_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_style_updated() override;
  void on_screen_changed(const Glib::RefPtr<Gdk::Screen>& previous) override;

 private:
  // The shaped symbol, kept between frames: shaping it anew for every frame
  // of an animation nearby (a spinner, a turning refresh symbol) costs more
  // than drawing it. Made again for a new name, style or screen.
  const Glib::RefPtr<Pango::Layout>& shapedSymbol();

  std::string name_;
  double size_;
  std::optional<Color> color_;
  double turns_ = 0;
  Glib::RefPtr<Pango::Layout> layout_;
};

}  // namespace app
