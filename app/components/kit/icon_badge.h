#pragma once
// A rounded square of a soft tint holding one symbol (or a spinner) in its
// centre: the leading mark of the home tab's cards.
#include <gtkmm.h>

#include "app/components/theme/color.h"

namespace app {

class IconBadge : public Gtk::Box {
 public:
  IconBadge(double side, double radius);

  // `content` is managed and replaces the previous one.
  void setContent(Gtk::Widget& content);
  void setFill(const Color& fill);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  double radius_;
  Color fill_;
  Gtk::Widget* content_ = nullptr;
};

}  // namespace app
