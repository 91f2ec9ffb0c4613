/*
 * Drives one GtkWindow for the app and reports its events back. Calls go from the plug-in's
 * methods straight to GTK, while GTK signals arrive in the static handlers, which recover the
 * plug-in from their data pointer and mostly pass an Event to the listeners through emit(). The
 * window is not owned: a weak pointer sets window_ to null when it is destroyed, and the methods
 * that touch it then do nothing or return empty values. Size limits and the maximise setting are
 * stored, because GTK takes the limits together and the maximise setting needs a realized window.
 */
#include "host/plugins/window_manager_plugin.h"

#include <cmath>
#include <memory>

#include "host/plugins/screen_retriever_plugin.h"

namespace host {

namespace {

// Rounds to the nearest whole pixel, halves away from zero: 400.5 becomes 401, where a plain cast
// would give 400.
int px(double logical) {
  return static_cast<int>(std::lround(logical));
}

}  // namespace

WindowManagerPlugin::WindowManagerPlugin(GtkWindow* window) : window_(window) {
  if (window_ == nullptr) return;
  // GTK keeps the address of window_ itself, so this object must stay where it is until the
  // destructor removes the weak pointer.
  g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
  connect("delete-event", G_CALLBACK(&WindowManagerPlugin::onDelete));
  connect("focus-in-event", G_CALLBACK(&WindowManagerPlugin::onFocusIn));
  connect("focus-out-event", G_CALLBACK(&WindowManagerPlugin::onFocusOut));
  connect("show", G_CALLBACK(&WindowManagerPlugin::onShow));
  connect("hide", G_CALLBACK(&WindowManagerPlugin::onHide));
  connect("realize", G_CALLBACK(&WindowManagerPlugin::onRealize));
  connect("window-state-event", G_CALLBACK(&WindowManagerPlugin::onWindowState));
}

WindowManagerPlugin::~WindowManagerPlugin() {
  // If the window is already gone, its handlers and the weak pointer went with it. Otherwise both
  // must be removed, since they hold the address of this object.
  if (window_ == nullptr) return;
  for (gulong id : handlers_) g_signal_handler_disconnect(window_, id);
  g_object_remove_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
}

// Keeps the handler id for the destructor. Must not be called with a null window; the constructor
// checks that first.
void WindowManagerPlugin::connect(const char* signal, GCallback handler) {
  handlers_.push_back(g_signal_connect(window_, signal, handler, this));
}

void WindowManagerPlugin::ensureInitialized() {
  initialized_ = true;
}

// Full screen, maximised and minimised states are left first, so that the size and position apply
// to a normal window. The ready callback is queued even when there is no window, so a caller
// waiting for it still goes on.
void WindowManagerPlugin::waitUntilReadyToShow(const embedding::WindowOptions& options,
                                               std::function<void()> ready) {
  ensureInitialized();
  if (window_ != nullptr) {
    // Normal title bar: the window's decorations (or its header bar) are on.
    if (options.normalTitleBar && !gtk_window_get_decorated(window_)) {
      gtk_window_set_decorated(window_, TRUE);
    }
    gtk_window_unfullscreen(window_);
    gtk_window_unmaximize(window_);
    gtk_window_deiconify(window_);
    if (options.size) setSize(*options.size);
    // Comes after setSize(), whose requested size center() uses for its sum.
    if (options.center) center();
    if (options.title) setTitle(*options.title);
  }
  // The window is realized (the host does it before the app runs), so it can
  // be shown now; answer from the main loop like any asynchronous call.
  if (ready) {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) {
          // The callback was moved to the heap to outlive this call; the unique_ptr frees it once
          // it has run, and G_SOURCE_REMOVE keeps the source from firing again.
          std::unique_ptr<std::function<void()>> callback(
              static_cast<std::function<void()>*>(data));
          (*callback)();
          return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(ready)), nullptr);
  }
}

void WindowManagerPlugin::setSize(embedding::Size size) {
  // Sizes that are not positive are ignored, leaving both the window and the remembered size as
  // they were.
  if (window_ == nullptr || size.width <= 0 || size.height <= 0) return;
  // GTK may carry out the resize later, so the size is remembered for center(), which could
  // otherwise read the old one.
  requestedSize_ = size;
  gtk_window_resize(window_, px(size.width), px(size.height));
}

embedding::Size WindowManagerPlugin::size() const {
  if (window_ == nullptr) return {};
  int w = 0;
  int h = 0;
  gtk_window_get_size(window_, &w, &h);
  return {static_cast<double>(w), static_cast<double>(h)};
}

void WindowManagerPlugin::setPosition(double x, double y) {
  if (window_ != nullptr) gtk_window_move(window_, px(x), px(y));
}

void WindowManagerPlugin::center() {
  if (window_ == nullptr) return;
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  auto [pointerX, pointerY] = pointerPosition(display);
  GdkMonitor* monitor = monitorAt(display, pointerX, pointerY);
  if (monitor == nullptr) return;
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);

  // The size the window has, or is about to get from a pending setSize().
  int width = 0;
  int height = 0;
  gtk_window_get_size(window_, &width, &height);
  if (requestedSize_) {
    width = px(requestedSize_->width);
    height = px(requestedSize_->height);
  }
  // gtk_window_move() places the frame: add the window manager's decorations.
  GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(window_));
  // Only a mapped window has a frame to measure. The frame's surplus over the current size is
  // added to the target size: a frame 684 high around a window 647 high adds 37. Negative
  // differences count as 0.
  if (gdkWindow != nullptr && gtk_widget_get_mapped(GTK_WIDGET(window_))) {
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdkWindow, &frame);
    int currentW = 0;
    int currentH = 0;
    gtk_window_get_size(window_, &currentW, &currentH);
    width += std::max(0, frame.width - currentW);
    height += std::max(0, frame.height - currentH);
  }
  // The work area's origin matters when a panel or another monitor lies above or to the left: for
  // a 400 by 647 window in an area of 1920 by 1040 at (0, 40), x is 760 and y is 40 + 196 = 236.
  gtk_window_move(window_, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
}

// A size with a width or height of zero or less removes the limit; the maximum works the same way.
void WindowManagerPlugin::setMinimumSize(embedding::Size size) {
  if (size.width > 0 && size.height > 0) {
    minimumSize_ = size;
  } else {
    minimumSize_.reset();
  }
  applyGeometryHints();
}

void WindowManagerPlugin::setMaximumSize(embedding::Size size) {
  if (size.width > 0 && size.height > 0) {
    maximumSize_ = size;
  } else {
    maximumSize_.reset();
  }
  applyGeometryHints();
}

// Sends both limits in one call, because each call replaces the hints set before: sending only the
// changed one would drop the other. With neither limit stored the mask is 0, which clears the
// hints.
void WindowManagerPlugin::applyGeometryHints() {
  if (window_ == nullptr) return;
  GdkGeometry geometry{};
  int mask = 0;
  if (minimumSize_) {
    geometry.min_width = px(minimumSize_->width);
    geometry.min_height = px(minimumSize_->height);
    mask |= GDK_HINT_MIN_SIZE;
  }
  if (maximumSize_) {
    geometry.max_width = px(maximumSize_->width);
    geometry.max_height = px(maximumSize_->height);
    mask |= GDK_HINT_MAX_SIZE;
  }
  gtk_window_set_geometry_hints(window_, nullptr, &geometry, static_cast<GdkWindowHints>(mask));
}

// The setting is stored first, so one made before the window is realized takes effect when
// onRealize() calls applyFunctions().
void WindowManagerPlugin::setMaximizable(bool on) {
  maximizable_ = on;
  applyFunctions();
}

void WindowManagerPlugin::applyFunctions() {
  if (window_ == nullptr) return;
  GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(window_));
  if (gdkWindow == nullptr) return;  // applied on "realize"
  // With GDK_FUNC_ALL set, the other bits name the functions taken away.
  const int functions = maximizable_ ? GDK_FUNC_ALL : (GDK_FUNC_ALL | GDK_FUNC_MAXIMIZE);
  gdk_window_set_functions(gdkWindow, static_cast<GdkWMFunction>(functions));
}

void WindowManagerPlugin::setResizable(bool on) {
  if (window_ != nullptr) gtk_window_set_resizable(window_, on ? TRUE : FALSE);
}

void WindowManagerPlugin::setTitle(const std::string& title) {
  if (window_ == nullptr) return;
  gtk_window_set_title(window_, title.c_str());
  // With a header bar (GNOME Shell, Wayland) its own title is the one shown.
  GtkWidget* titlebar = gtk_window_get_titlebar(window_);
  if (titlebar != nullptr && GTK_IS_HEADER_BAR(titlebar)) {
    gtk_header_bar_set_title(GTK_HEADER_BAR(titlebar), title.c_str());
  }
}

void WindowManagerPlugin::setPreventClose(bool on) {
  preventClose_ = on;
}

void WindowManagerPlugin::show() {
  if (window_ == nullptr) return;
  gtk_widget_show(GTK_WIDGET(window_));
  // Showing only makes the window visible; present also raises it and asks for the focus.
  gtk_window_present(window_);
}

void WindowManagerPlugin::hide() {
  if (window_ != nullptr) gtk_widget_hide(GTK_WIDGET(window_));
}

void WindowManagerPlugin::focus() {
  // Present also shows a hidden window, so this call can make it appear.
  if (window_ != nullptr) gtk_window_present(window_);
}

// Reads the widget's visible flag, which stays set while the window is minimised.
bool WindowManagerPlugin::isVisible() const {
  return window_ != nullptr && gtk_widget_get_visible(GTK_WIDGET(window_));
}

void WindowManagerPlugin::setSkipTaskbar(bool skip) {
  if (window_ == nullptr) return;
  gtk_window_set_skip_taskbar_hint(window_, skip ? TRUE : FALSE);
  gtk_window_set_skip_pager_hint(window_, skip ? TRUE : FALSE);
}

// Ids count upwards and are not reused after a removal, so an old id cannot remove a newer
// listener.
int WindowManagerPlugin::addListener(Listener listener) {
  const int id = nextListenerId_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

void WindowManagerPlugin::removeListener(int id) {
  listeners_.erase(id);
}

void WindowManagerPlugin::emit(Event event) {
  // A copy: a listener may add or remove listeners.
  const auto listeners = listeners_;
  for (const auto& [id, listener] : listeners) {
    if (listener) listener(event);
  }
}

// The return value decides: FALSE lets GTK destroy the window, TRUE stops that and leaves the
// decision to whoever hears Event::Close.
gboolean WindowManagerPlugin::onDelete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* plugin = static_cast<WindowManagerPlugin*>(self);
  if (!plugin->preventClose_) return FALSE;  // the window closes as usual
  plugin->emit(Event::Close);
  return TRUE;  // the window stays
}

gboolean WindowManagerPlugin::onFocusIn(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<WindowManagerPlugin*>(self)->emit(Event::Focus);
  // FALSE lets GTK go on with its own focus handling, which the window still needs.
  return FALSE;
}

gboolean WindowManagerPlugin::onFocusOut(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<WindowManagerPlugin*>(self)->emit(Event::Blur);
  return FALSE;
}

void WindowManagerPlugin::onShow(GtkWidget*, gpointer self) {
  static_cast<WindowManagerPlugin*>(self)->emit(Event::Show);
}

void WindowManagerPlugin::onHide(GtkWidget*, gpointer self) {
  static_cast<WindowManagerPlugin*>(self)->emit(Event::Hide);
}

// GTK's own realize handler has run by now, so the GdkWindow that applyFunctions() needs exists.
void WindowManagerPlugin::onRealize(GtkWidget*, gpointer self) {
  static_cast<WindowManagerPlugin*>(self)->applyFunctions();
}

gboolean WindowManagerPlugin::onWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  // The changed mask tells which state bits flipped, the new state their value now. Maximising
  // alone does not flip the iconified bit, so it sends neither Minimize nor Restore.
  if ((event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) != 0) {
    static_cast<WindowManagerPlugin*>(self)->emit(
        (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0 ? Event::Minimize
                                                                    : Event::Restore);
  }
  return FALSE;
}

void registerWindowManagerPlugin(embedding::AppView& view) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view.gobj()));
  // For a view outside any window, the toplevel is not a GtkWindow; the plug-in is then registered
  // with null and its window calls have no effect.
  GtkWindow* window = GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
  view.registry().registerPlugin(embedding::kWindowManagerKey,
                                 std::make_shared<WindowManagerPlugin>(window));
}

}  // namespace host
