/*
 * Keeps a fixed square with at most one child, and content_ remembers which one to take out.
 */
#include "app/components/kit/icon_badge.h"

#include <cmath>

namespace app {

IconBadge::IconBadge(double side, double radius) : TintedPill(radius) {
  const int size = static_cast<int>(std::lround(side));
  set_size_request(size, size);
  set_halign(Gtk::ALIGN_START);
  set_valign(Gtk::ALIGN_CENTER);
}

void IconBadge::setContent(Gtk::Widget& content) {
  if (content_ == &content) return;
  // The old content is still used here, so its owner must keep it alive until it is replaced.
  if (content_) remove(*content_);
  content_ = &content;
  content.set_halign(Gtk::ALIGN_CENTER);
  content.set_valign(Gtk::ALIGN_CENTER);
  pack_start(content, Gtk::PACK_EXPAND_WIDGET);
  content.show();
}

}  // namespace app
