#include "app/components/shell/shell.h"

#include <gdk/gdkkeysyms.h>

#include <stdexcept>

#include "app/components/shell/navigator.h"
#include "app/components/shell/sheet_layer.h"
#include "app/components/shell/toast_layer.h"

namespace app {

namespace {
constexpr const char* kShellKey = "oc-shell";

Shell* shellOn(GtkWidget* widget) {
  return static_cast<Shell*>(g_object_get_data(G_OBJECT(widget), kShellKey));
}
}  // namespace

Shell& Shell::attach(Gtk::Overlay& view) {
  if (Shell* existing = shellOn(GTK_WIDGET(view.gobj()))) return *existing;
  auto* shell = new Shell(view);
  // The view owns the shell: it goes when the view is finalized, so nothing
  // of it outlives the widgets it manages.
  g_object_set_data_full(G_OBJECT(view.gobj()), kShellKey, shell,
                         [](gpointer data) { delete static_cast<Shell*>(data); });
  return *shell;
}

Shell& Shell::of(Gtk::Widget& widget) {
  for (GtkWidget* w = widget.gobj(); w != nullptr; w = gtk_widget_get_parent(w)) {
    if (Shell* shell = shellOn(w)) return *shell;
  }
  throw std::logic_error("the widget is not inside the app's view");
}

Shell::Shell(Gtk::Overlay& view)
    : view_(view),
      navigator_(std::make_unique<Navigator>(view)),
      sheets_(std::make_unique<SheetLayer>(view)),
      toasts_(std::make_unique<ToastLayer>(view)) {
  view_.signal_hierarchy_changed().connect([this](Gtk::Widget*) { followWindow(); });
  followWindow();
}

void Shell::followWindow() {
  auto* window = dynamic_cast<Gtk::Window*>(view_.get_toplevel());
  if (window == window_) return;
  windowKeys_.disconnect();
  windowFocus_.disconnect();
  window_ = window;
  // On the window, after its own handling: the focused widget gets the key
  // first, and Escape still works when nothing has the focus (as after a
  // page slid over the button that had it).
  if (window_) {
    windowKeys_ =
        window_->signal_key_press_event().connect(sigc::mem_fun(*this, &Shell::onKeyPress), true);
    windowFocus_ = window_->signal_set_focus().connect(sigc::mem_fun(*this, &Shell::revealFocus));
  }
}

bool Shell::onKeyPress(GdkEventKey* event) {
  const auto mods = event->state & gtk_accelerator_get_default_mod_mask();
  const bool escape = event->keyval == GDK_KEY_Escape && mods == 0;
  // Alt+Left is the desktop's "back" key, as in browsers and file managers.
  const bool back =
      (event->keyval == GDK_KEY_Left || event->keyval == GDK_KEY_KP_Left) && mods == GDK_MOD1_MASK;
  if (sheets_->showing()) {
    // The sheet's controls have had the key; nothing under the sheet (a
    // page's shortcut, a list's refresh key) gets it.
    if (escape) sheets_->dismissTop();
    return true;
  }
  if ((escape || back) && navigator_->canPop()) {
    if (!navigator_->top()->holdsBack()) navigator_->pop();
    return true;
  }
  Screen* top = navigator_->top();
  return top != nullptr && top->onShortcut(event->keyval, static_cast<GdkModifierType>(mods));
}

void Shell::revealFocus(Gtk::Widget* focus) {
  if (focus == nullptr) return;
  // Only when the keyboard moved it: a button takes the focus as it is
  // pressed, and scrolling it away then would turn the click into nothing.
  GdkEvent* event = gtk_get_current_event();
  const bool byKey =
      event != nullptr && (event->type == GDK_KEY_PRESS || event->type == GDK_KEY_RELEASE);
  if (event != nullptr) gdk_event_free(event);
  if (!byKey) return;
  GtkWidget* target = focus->gobj();
  for (GtkWidget* w = gtk_widget_get_parent(target); w != nullptr; w = gtk_widget_get_parent(w)) {
    if (!GTK_IS_SCROLLED_WINDOW(w)) continue;
    // Positions within the scrolled content, whatever the scroll offset.
    GtkWidget* content = gtk_bin_get_child(GTK_BIN(w));
    if (content != nullptr && GTK_IS_VIEWPORT(content))
      content = gtk_bin_get_child(GTK_BIN(content));
    int x = 0, y = 0;
    if (content == nullptr || content == target ||
        !gtk_widget_translate_coordinates(target, content, 0, 0, &x, &y)) {
      continue;
    }
    // Clear of the edges and of the dashboard's floating tab bar, as far as
    // the list allows.
    constexpr int kAbove = 12, kBelow = 96;
    GtkAdjustment* vertical = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(w));
    gtk_adjustment_clamp_page(vertical, y - kAbove,
                              y + gtk_widget_get_allocated_height(target) + kBelow);
  }
}

Shell::~Shell() {
  // The window may outlive the view.
  windowKeys_.disconnect();
  windowFocus_.disconnect();
  // Pages first: their lifetimes end before any pending sheet result wakes a
  // coroutine of theirs, so it sees its screen gone and touches nothing.
  navigator_.reset();
  sheets_.reset();
  toasts_.reset();
}

}  // namespace app
