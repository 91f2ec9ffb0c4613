#include "app/components/shell/focus_return.h"

namespace app {

FocusReturn::FocusReturn() {
  g_weak_ref_init(&widget_, nullptr);
}

FocusReturn::~FocusReturn() {
  g_weak_ref_clear(&widget_);
}

void FocusReturn::remember(Gtk::Window* window) {
  Gtk::Widget* focus = window ? window->get_focus() : nullptr;
  g_weak_ref_set(&widget_, focus ? focus->gobj() : nullptr);
}

bool FocusReturn::restore() {
  auto* previous = static_cast<GtkWidget*>(g_weak_ref_get(&widget_));
  if (previous == nullptr) return false;
  const bool shown = !gtk_widget_in_destruction(previous) && gtk_widget_is_drawable(previous) &&
                     gtk_widget_is_toplevel(gtk_widget_get_toplevel(previous));
  if (shown) gtk_widget_grab_focus(previous);
  g_object_unref(previous);
  return shown;
}

}  // namespace app
