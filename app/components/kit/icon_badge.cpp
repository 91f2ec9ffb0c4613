#include "app/components/kit/icon_badge.h"

#include <cmath>

#include "app/components/kit/rounded_path.h"

namespace app {

IconBadge::IconBadge(double side, double radius) : radius_(radius) {
  const int size = static_cast<int>(std::lround(side));
  set_size_request(size, size);
  set_halign(Gtk::ALIGN_START);
  set_valign(Gtk::ALIGN_CENTER);
}

void IconBadge::setContent(Gtk::Widget& content) {
  if (content_ == &content) return;
  if (content_) remove(*content_);
  content_ = &content;
  content.set_halign(Gtk::ALIGN_CENTER);
  content.set_valign(Gtk::ALIGN_CENTER);
  pack_start(content, Gtk::PACK_EXPAND_WIDGET);
  content.show();
}

void IconBadge::setFill(const Color& fill) {
  fill_ = fill;
  queue_draw();
}

bool IconBadge::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  roundedRectangle(cr, 0, 0, get_allocated_width(), get_allocated_height(), radius_);
  cr->set_source_rgba(fill_.r, fill_.g, fill_.b, fill_.a);
  cr->fill();
  return Gtk::Box::on_draw(cr);
}

}  // namespace app
