/*
 * Paints a rounded rectangle in one colour over the whole allocation, then lets Gtk::Box draw the
 * children on top of it.
 */
#include "app/components/kit/tinted_pill.h"

#include "app/components/kit/rounded_path.h"

namespace app {

TintedPill::TintedPill(double radius, Gtk::Orientation orientation)
    : Gtk::Box(orientation), radius_(radius) {}

void TintedPill::setFill(const Color& fill) {
  fill_ = fill;
  queue_draw();
}

// Sets margins on the children present at the time of the call, so it has to follow the packing;
// PlanCard packs its label first.
void TintedPill::setPadding(int horizontal, int vertical) {
  // Border width would shrink the area the fill is painted in.
  for (Gtk::Widget* child : get_children()) {
    child->set_margin_start(horizontal);
    child->set_margin_end(horizontal);
    child->set_margin_top(vertical);
    child->set_margin_bottom(vertical);
  }
}

bool TintedPill::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  roundedRectangle(cr, 0, 0, get_allocated_width(), get_allocated_height(), radius_);
  cr->set_source_rgba(fill_.r, fill_.g, fill_.b, fill_.a);
  cr->fill();
  return Gtk::Box::on_draw(cr);
}

}  // namespace app
