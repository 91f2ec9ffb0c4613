#pragma once
// Finding widgets in a view from a test, as a user finds them on screen.
#include <gtkmm.h>

#include <functional>
#include <vector>

namespace testing_support {

// Every widget below `root` (itself included) that `match` accepts, in
// depth-first order.
std::vector<Gtk::Widget*> findWidgets(Gtk::Widget& root,
                                      const std::function<bool(Gtk::Widget&)>& match);

}  // namespace testing_support
