#pragma once
// A rounded surface of one flat colour behind its content: the badges,
// pills and symbol squares of the cards.
#include <gtkmm.h>

#include "app/components/theme/color.h"

namespace app {

class TintedPill : public Gtk::Box {
 public:
  explicit TintedPill(double radius, Gtk::Orientation orientation = Gtk::ORIENTATION_HORIZONTAL);

  void setFill(const Color& fill);
  const Color& fill() const { return fill_; }
  // The space between the edge and the content.
  void setPadding(int horizontal, int vertical);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  double radius_;
  Color fill_;
};

}  // namespace app
