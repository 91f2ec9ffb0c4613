/*
 * Packs a title and a line of text into a column centred in the height of the page. Both labels
 * wrap and centre their lines, so a long text grows downwards between the side margins of 32.
 */
#include "app/screens/placeholder_screen.h"

#include "app/screens/text_style.h"

namespace app {

PlaceholderScreen::PlaceholderScreen(const Glib::ustring& title, const Glib::ustring& line)
    : title_(title), line_(line) {
  column_.set_valign(Gtk::ALIGN_CENTER);
  column_.set_vexpand(true);
  column_.set_spacing(8);
  column_.set_margin_start(32);
  column_.set_margin_end(32);
  setTextStyle(title_, 24, Pango::WEIGHT_SEMIBOLD);
  setTextStyle(line_, 14);
  line_.get_style_context()->add_class("oc-muted");
  for (Gtk::Label* label : {&title_, &line_}) {
    label->set_justify(Gtk::JUSTIFY_CENTER);
    label->set_line_wrap(true);
    column_.pack_start(*label, Gtk::PACK_SHRINK);
  }
  pack_start(column_, Gtk::PACK_EXPAND_WIDGET);
  column_.show_all();
}

}  // namespace app
