/*
 * Walks the widget tree depth first and appends each label's text to one string passed down by
 * reference.
 */
#include "app/components/kit/label_texts.h"

namespace app {

namespace {
void collect(Gtk::Widget& widget, Glib::ustring& into) {
  // A hidden widget ends its whole branch: a label inside a hidden box adds nothing, even if its
  // own visible flag is set.
  if (!widget.get_visible()) return;
  if (auto* label = dynamic_cast<Gtk::Label*>(&widget)) {
    const auto text = label->get_text();
    if (text.empty()) return;
    if (!into.empty()) into += ' ';
    into += text;
    return;
  }
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (auto* child : container->get_children()) collect(*child, into);
  }
}
}  // namespace

Glib::ustring labelTexts(Gtk::Widget& widget) {
  Glib::ustring texts;
  collect(widget, texts);
  return texts;
}

}  // namespace app
