#include "app/components/kit/label_texts.h"

namespace app {

namespace {
void collect(Gtk::Widget& widget, std::vector<Glib::ustring>& into) {
  if (!widget.get_visible()) return;
  if (auto* label = dynamic_cast<Gtk::Label*>(&widget)) {
    auto text = label->get_text();
    if (!text.empty()) into.push_back(std::move(text));
    return;
  }
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (auto* child : container->get_children()) collect(*child, into);
  }
}
}  // namespace

std::vector<Glib::ustring> labelTextList(Gtk::Widget& widget) {
  std::vector<Glib::ustring> texts;
  collect(widget, texts);
  return texts;
}

Glib::ustring labelTexts(Gtk::Widget& widget) {
  return labelTextsBesides(widget, {});
}

Glib::ustring labelTextsBesides(Gtk::Widget& widget, const Glib::ustring& name) {
  Glib::ustring joined;
  for (const auto& text : labelTextList(widget)) {
    if (text == name) continue;
    if (!joined.empty()) joined += ' ';
    joined += text;
  }
  return joined;
}

}  // namespace app
