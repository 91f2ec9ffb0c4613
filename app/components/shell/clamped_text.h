#pragma once
// Wrapped text cut after a number of lines with an ellipsis, counting every
// line of the text: a GTK label limits lines per paragraph, so a message with
// line breaks of its own would show them all.
#include <gtkmm.h>

#include <string>

namespace app {

class ClampedText : public Gtk::Widget {
 public:
  ClampedText(std::string text, int maxLines, double lineHeight);

  const std::string& text() const { return text_; }
  // The text as laid out at `width`: at most maxLines lines, the last one
  // ending in "…" when something was cut.
  Glib::RefPtr<Pango::Layout> layoutFor(int width) const;

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  Glib::RefPtr<Pango::Layout> freshLayout(int width) const;

  std::string text_;
  int maxLines_;
  double lineHeight_;
};

}  // namespace app
