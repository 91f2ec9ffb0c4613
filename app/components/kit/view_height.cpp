#include "app/components/kit/view_height.h"

namespace app {

namespace {
Gtk::Widget* viewOf(Gtk::Widget& widget) {
  auto* window = dynamic_cast<Gtk::Window*>(widget.get_toplevel());
  if (!window) return nullptr;
  Gtk::Widget* content = window->get_child();
  return content ? content : window;
}
}  // namespace

ViewHeight::ViewHeight(Gtk::Widget& widget, std::function<void(int)> changed)
    : widget_(widget), changed_(std::move(changed)) {
  hierarchy_ = widget_.signal_hierarchy_changed().connect([this](Gtk::Widget*) { attach(); });
  attach();
}

ViewHeight::~ViewHeight() {
  hierarchy_.disconnect();
  allocation_.disconnect();
}

void ViewHeight::attach() {
  allocation_.disconnect();
  Gtk::Widget* view = viewOf(widget_);
  if (!view) return;
  // A size request changed here is laid out again within the same frame,
  // so the first frame already shows the fitted layout.
  allocation_ = view->signal_size_allocate().connect([this](Gtk::Allocation&) { measure(); });
  measure();
}

void ViewHeight::measure() {
  Gtk::Widget* view = viewOf(widget_);
  if (!view) return;
  const int height = view->get_allocated_height();
  if (height <= 1 || height == height_) return;  // 1: not laid out yet
  height_ = height;
  changed_(height_);
}

}  // namespace app
