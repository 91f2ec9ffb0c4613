/*
 * Answers questions about monitors and the pointer through GDK, turning its integer rectangles
 * into the double-based types of the plug-in interface. The plug-in's queries go through
 * display(), which falls back to the default display, and give empty or zero results when there is
 * none. The choice of a monitor for a point is plain arithmetic in pickMonitor(); monitorAt()
 * feeds it from a live display, and the window manager plug-in centres its window with the result.
 */
#include "host/plugins/screen_retriever_plugin.h"

#include <memory>
#include <string>

namespace host {

namespace {

embedding::Rect toRect(const GdkRectangle& r) {
  return {static_cast<double>(r.x), static_cast<double>(r.y), static_cast<double>(r.width),
          static_cast<double>(r.height)};
}

// The id is the monitor's place in GDK's list, so the same id may name another monitor after one
// is plugged in or removed.
embedding::Display describe(GdkMonitor* monitor, int index) {
  embedding::Display d;
  d.id = std::to_string(index);
  const char* model = gdk_monitor_get_model(monitor);
  // The model can be null, and a std::string must not be built from a null pointer.
  d.name = model != nullptr ? model : "";
  GdkRectangle r;
  gdk_monitor_get_geometry(monitor, &r);
  d.bounds = toRect(r);
  gdk_monitor_get_workarea(monitor, &r);
  d.visibleArea = toRect(r);
  d.scaleFactor = gdk_monitor_get_scale_factor(monitor);
  return d;
}

GdkMonitor* primaryOrFirst(GdkDisplay* display) {
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  if (primary != nullptr) return primary;
  return gdk_display_get_n_monitors(display) > 0 ? gdk_display_get_monitor(display, 0) : nullptr;
}

}  // namespace

int pickMonitor(const std::vector<GdkRectangle>& geometries, int primary, int x, int y) {
  const int n = static_cast<int>(geometries.size());
  for (int i = 0; i < n; ++i) {
    const GdkRectangle& r = geometries[i];
    // Right and bottom edges are exclusive, so neighbours never share a point: with two 1920-wide
    // monitors side by side, x = 1919 is on the first and x = 1920 on the second.
    if (x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height) return i;
  }
  if (primary >= 0 && primary < n) return primary;
  return n > 0 ? 0 : -1;
}

GdkMonitor* monitorAt(GdkDisplay* display, int x, int y) {
  // Not gdk_display_get_monitor_at_point(): for a point on no monitor it
  // answers the nearest one, and the rule here is the primary one.
  const int n = gdk_display_get_n_monitors(display);
  std::vector<GdkRectangle> geometries(n);
  // Stays -1 when GDK names no primary monitor; pickMonitor() then falls back to the first one.
  int primary = -1;
  GdkMonitor* primaryMonitor = gdk_display_get_primary_monitor(display);
  for (int i = 0; i < n; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    gdk_monitor_get_geometry(monitor, &geometries[i]);
    if (monitor == primaryMonitor) primary = i;
  }
  const int index = pickMonitor(geometries, primary, x, y);
  return index >= 0 ? gdk_display_get_monitor(display, index) : nullptr;
}

std::pair<int, int> pointerPosition(GdkDisplay* display) {
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  if (pointer == nullptr) return {0, 0};
  int x = 0;
  int y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  return {x, y};
}

// Holds a reference to a given display for the plug-in's lifetime; a null one is kept as null, so
// display() looks up the default on each call.
ScreenRetrieverPlugin::ScreenRetrieverPlugin(GdkDisplay* display)
    : display_(display != nullptr ? GDK_DISPLAY(g_object_ref(display)) : nullptr) {}

ScreenRetrieverPlugin::~ScreenRetrieverPlugin() {
  if (display_ != nullptr) g_object_unref(display_);
}

GdkDisplay* ScreenRetrieverPlugin::display() const {
  return display_ != nullptr ? display_ : gdk_display_get_default();
}

std::vector<embedding::Display> ScreenRetrieverPlugin::displays() const {
  std::vector<embedding::Display> out;
  GdkDisplay* d = display();
  if (d == nullptr) return out;
  const int n = gdk_display_get_n_monitors(d);
  for (int i = 0; i < n; ++i) out.push_back(describe(gdk_display_get_monitor(d, i), i));
  return out;
}

embedding::Display ScreenRetrieverPlugin::primaryDisplay() const {
  GdkDisplay* d = display();
  GdkMonitor* primary = d != nullptr ? primaryOrFirst(d) : nullptr;
  // A default Display: empty id and name, zero rectangles, scale factor 1.
  if (primary == nullptr) return {};
  const int n = gdk_display_get_n_monitors(d);
  // Finds the primary monitor's index by comparing pointers, so that its id matches the one
  // displays() gives for the same monitor.
  for (int i = 0; i < n; ++i) {
    if (gdk_display_get_monitor(d, i) == primary) return describe(primary, i);
  }
  return describe(primary, 0);
}

std::pair<double, double> ScreenRetrieverPlugin::cursorPosition() const {
  GdkDisplay* d = display();
  if (d == nullptr) return {0, 0};
  auto [x, y] = pointerPosition(d);
  return {static_cast<double>(x), static_cast<double>(y)};
}

void registerScreenRetrieverPlugin(embedding::AppView& view) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(view.gobj()));
  view.registry().registerPlugin(embedding::kScreenRetrieverKey,
                                 std::make_shared<ScreenRetrieverPlugin>(display));
}

}  // namespace host
