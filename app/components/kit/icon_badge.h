#pragma once
// A rounded square of a soft tint holding one symbol (or a spinner) in its
// centre: the leading mark of the home tab's cards.
#include <gtkmm.h>

#include "app/components/kit/tinted_pill.h"

namespace app {

class IconBadge : public TintedPill {
 public:
  IconBadge(double side, double radius);

  // `content` replaces the previous one; it is not managed here.
  void setContent(Gtk::Widget& content);

 private:
  Gtk::Widget* content_ = nullptr;
};

}  // namespace app
