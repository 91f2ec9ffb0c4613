/*
 * Walks the widget tree depth first with a recursive lambda that tests a widget before its
 * children, so a parent precedes its descendants in the result.
 */
#include "tests/support/widget_tree.h"

namespace testing_support {

std::vector<Gtk::Widget*> findWidgets(Gtk::Widget& root,
                                      const std::function<bool(Gtk::Widget&)>& match) {
  std::vector<Gtk::Widget*> found;
  std::function<void(Gtk::Widget&)> walk = [&](Gtk::Widget& w) {
    if (match(w)) found.push_back(&w);
    if (auto* container = dynamic_cast<Gtk::Container*>(&w)) {
      for (auto* child : container->get_children()) walk(*child);
    }
  };
  walk(root);
  return found;
}

}  // namespace testing_support
