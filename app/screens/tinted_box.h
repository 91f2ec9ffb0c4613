#pragma once
// A column on a soft tint of the theme's primary colour with rounded corners,
// for advice set apart from the rest of a page. Children go into content().
#include <gtkmm.h>

namespace app {

class TintedBox : public Gtk::Box {
 public:
  TintedBox();

  // The padded column inside the tint.
  Gtk::Box& content() { return content_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  Gtk::Box content_{Gtk::ORIENTATION_VERTICAL};
};

}  // namespace app
