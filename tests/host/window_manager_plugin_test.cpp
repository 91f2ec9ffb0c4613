/*
 * Drives the window manager and screen plug-ins on real GTK windows on a private X server, then
 * checks the outcome through GTK state, X window properties and listener events. Requests to the
 * server take effect later, so the tests run the main loop until a condition holds, and sync the
 * display before reading properties. One fixture uses the default display; the centring fixture
 * starts its own server, whose work area has to be announced before GDK connects. Monitor picking
 * is tested as plain arithmetic on rectangles.
 */
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <vector>

#include "host/plugins/screen_retriever_plugin.h"
#include "host/plugins/window_manager_plugin.h"
#include "tests/host/fake_window_manager.h"
#include "tests/support/loop.h"
#include "tests/support/x_server.h"

namespace {

using embedding::WindowControl;
using testing_support::pumpFor;
using testing_support::pumpUntil;
using namespace std::chrono_literals;

::Display* xdisplayOf(GtkWidget* w) {
  return gdk_x11_display_get_xdisplay(gtk_widget_get_display(w));
}
::Window xidOf(GtkWidget* w) {
  // Needs a realized widget, which has no GdkWindow before that; the tests call showAndWait first.
  return gdk_x11_window_get_xid(gtk_widget_get_window(w));
}

// The 32-bit values of a window property (empty when unset).
std::vector<long> longProperty(GtkWidget* w, const char* name) {
  ::Display* x = xdisplayOf(w);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::vector<long> values;
  // Reads at most 64 32-bit units, of whatever type the property has; an unset property succeeds
  // with null data and leaves the result empty.
  if (XGetWindowProperty(x, xidOf(w), XInternAtom(x, name, False), 0, 64, False, AnyPropertyType,
                         &type, &format, &count, &after, &data) == Success &&
      data != nullptr) {
    // Xlib hands format-32 data over as an array of C long, even where long is 64 bits wide, so
    // the cast is to long and count is in elements.
    if (format == 32)
      values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
    XFree(data);
  }
  return values;
}

// For properties that are lists of atoms, such as _NET_WM_STATE; an unset property counts as not
// having the atom.
bool hasAtom(GtkWidget* w, const char* property, const char* atom) {
  const auto values = longProperty(w, property);
  const long wanted = static_cast<long>(XInternAtom(xdisplayOf(w), atom, False));
  return std::find(values.begin(), values.end(), wanted) != values.end();
}

// What a window manager sends when the user clicks the close button.
void sendDeleteRequest(GtkWidget* w) {
  ::Display* x = xdisplayOf(w);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = xidOf(w);
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window,
  // here GTK itself, as it would a window manager's message.
  XSendEvent(x, xidOf(w), False, NoEventMask, &event);
  // Xlib buffers requests; without the flush the event might not leave while the test waits.
  XFlush(x);
}

// Holds a toplevel window and a plug-in controlling it. The window starts unrealized, so tests can
// check settings made before it exists on the server.
class WindowManagerPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing_support::initGtkOnPrivateServer()) GTEST_SKIP() << "no X server for GTK";
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // GObject sets window_ to null when the window goes away. Tests use that to detect a close,
    // and TearDown to avoid destroying it twice.
    g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
    gtk_window_set_default_size(GTK_WINDOW(window_), 400, 647);
    plugin_ = std::make_unique<host::WindowManagerPlugin>(GTK_WINDOW(window_));
  }
  void TearDown() override {
    plugin_.reset();
    if (window_ != nullptr) gtk_widget_destroy(window_);
  }
  // The wait covers the map, which arrives through the main loop; the sync then makes the server
  // process all requests sent so far, so that properties read next are current. A failed assertion
  // here ends only this helper, not the calling test.
  void showAndWait() {
    plugin_->show();
    ASSERT_TRUE(pumpUntil([this] { return gtk_widget_get_mapped(window_); }));
    gdk_display_sync(gtk_widget_get_display(window_));
  }

  // Null once the window has been destroyed.
  GtkWidget* window_ = nullptr;
  std::unique_ptr<host::WindowManagerPlugin> plugin_;
};

TEST_F(WindowManagerPluginTest, InterceptedCloseReachesListenersAndTheWindowStays) {
  std::vector<WindowControl::Event> first;
  std::vector<WindowControl::Event> second;
  // Only close events count here (focus and show events come and go).
  plugin_->addListener([&](WindowControl::Event e) {
    if (e == WindowControl::Event::Close) first.push_back(e);
  });
  // The id is kept to remove just this listener later.
  const int secondId = plugin_->addListener([&](WindowControl::Event e) {
    if (e == WindowControl::Event::Close) second.push_back(e);
  });
  plugin_->setPreventClose(true);
  showAndWait();
  // Starts both counts from zero, whatever showing the window reported.
  first.clear();
  second.clear();

  sendDeleteRequest(window_);
  ASSERT_TRUE(pumpUntil([&] { return !first.empty(); }));
  EXPECT_EQ(first, std::vector<WindowControl::Event>{WindowControl::Event::Close});
  EXPECT_EQ(second, std::vector<WindowControl::Event>{WindowControl::Event::Close});
  // Keeps the loop running a little longer, so that a destruction following the event would have
  // happened by the next check.
  pumpFor(100ms);
  ASSERT_NE(window_, nullptr) << "the window was destroyed";
  EXPECT_TRUE(gtk_widget_get_visible(window_));

  // A removed listener hears nothing more.
  plugin_->removeListener(secondId);
  sendDeleteRequest(window_);
  // The first listener's second event proves the request was handled, so the unchanged count of
  // the second listener means it was not called, not that it was too early to look.
  ASSERT_TRUE(pumpUntil([&] { return first.size() == 2; }));
  EXPECT_EQ(second.size(), 1u);
  EXPECT_TRUE(plugin_->isVisible());
}

TEST_F(WindowManagerPluginTest, WithoutInterceptionCloseClosesTheWindow) {
  std::vector<WindowControl::Event> events;
  plugin_->addListener([&](WindowControl::Event e) {
    if (e == WindowControl::Event::Close) events.push_back(e);
  });
  showAndWait();
  sendDeleteRequest(window_);
  // Without interception the default close handling destroys the window, and the weak pointer
  // makes window_ null.
  ASSERT_TRUE(pumpUntil([this] { return window_ == nullptr; }));
  // A close is reported as an event only when it is intercepted.
  EXPECT_TRUE(events.empty());
  // Calls on a plug-in whose window is gone do nothing.
  plugin_->show();
  plugin_->center();
  EXPECT_FALSE(plugin_->isVisible());
}

TEST_F(WindowManagerPluginTest, HideAndSkipTaskbarRemoveTheWindowFromTaskbarAndPager) {
  std::vector<WindowControl::Event> events;
  plugin_->addListener([&](WindowControl::Event e) { events.push_back(e); });
  showAndWait();
  // The baseline, so that finding the atom later is due to setSkipTaskbar.
  EXPECT_FALSE(hasAtom(window_, "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR"));

  // What the app does on a close request: hide, then leave the task bar.
  plugin_->hide();
  plugin_->setSkipTaskbar(true);
  EXPECT_FALSE(plugin_->isVisible());
  // isVisible changes at once, while the unmapping is waited for.
  ASSERT_TRUE(pumpUntil([this] { return !gtk_widget_get_mapped(window_); }));
  // One call sets both hints: task bar and pager.
  EXPECT_TRUE(gtk_window_get_skip_taskbar_hint(GTK_WINDOW(window_)));
  EXPECT_TRUE(gtk_window_get_skip_pager_hint(GTK_WINDOW(window_)));
  EXPECT_NE(std::find(events.begin(), events.end(), WindowControl::Event::Hide), events.end());

  // The hints reach the X window with its next map, where a task bar reads them.
  showAndWait();
  EXPECT_TRUE(hasAtom(window_, "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR"));
  EXPECT_TRUE(hasAtom(window_, "_NET_WM_STATE", "_NET_WM_STATE_SKIP_PAGER"));

  // Hidden first again, because the changed hints are read back after the next map.
  plugin_->hide();
  plugin_->setSkipTaskbar(false);
  showAndWait();
  EXPECT_FALSE(hasAtom(window_, "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR"));
  EXPECT_FALSE(hasAtom(window_, "_NET_WM_STATE", "_NET_WM_STATE_SKIP_PAGER"));
}

TEST_F(WindowManagerPluginTest, MinimumAndMaximumSizesBecomeSizeHints) {
  // GTK gives a non-resizable window equal minimum and maximum sizes, so two different limits can
  // show only while it is resizable.
  plugin_->setResizable(true);
  plugin_->setMinimumSize({300, 400});
  plugin_->setMaximumSize({500, 700});
  showAndWait();
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(xdisplayOf(window_), xidOf(window_), &hints, &supplied));
  // A size field means something only when its flag is set, so the flags are checked before the
  // numbers.
  ASSERT_TRUE(hints.flags & PMinSize);
  ASSERT_TRUE(hints.flags & PMaxSize);
  EXPECT_EQ(hints.min_width, 300);
  EXPECT_EQ(hints.min_height, 400);
  EXPECT_EQ(hints.max_width, 500);
  EXPECT_EQ(hints.max_height, 700);
}

TEST_F(WindowManagerPluginTest, PinnedLikeTheAppDoesTheWindowIsFixedAt400x647) {
  // The app's order: size, (centre), minimum, maximum, not maximizable, not resizable.
  plugin_->setSize({400, 647});
  plugin_->setMinimumSize({400, 647});
  plugin_->setMaximumSize({400, 647});
  plugin_->setMaximizable(false);
  plugin_->setResizable(false);
  showAndWait();
  // The size is polled, since the server's answer to the resize comes in through the main loop.
  ASSERT_TRUE(pumpUntil([this] {
    auto s = plugin_->size();
    return s.width == 400 && s.height == 647;
  }));
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(xdisplayOf(window_), xidOf(window_), &hints, &supplied));
  // Minimum and maximum being equal is what tells a window manager that the size is fixed.
  EXPECT_EQ(hints.min_width, 400);
  EXPECT_EQ(hints.min_height, 647);
  EXPECT_EQ(hints.max_width, 400);
  EXPECT_EQ(hints.max_height, 647);
  EXPECT_FALSE(gtk_window_get_resizable(GTK_WINDOW(window_)));
}

TEST_F(WindowManagerPluginTest, NotMaximizableTakesMaximizeFromTheWindowFunctions) {
  // Set before the window exists on the server: applied when it is realized.
  plugin_->setMaximizable(false);
  showAndWait();
  // _MOTIF_WM_HINTS: flags, functions, decorations, ...; functions with
  // MWM_FUNC_ALL (1) set name what is taken away: MWM_FUNC_MAXIMIZE (16).
  auto motif = longProperty(window_, "_MOTIF_WM_HINTS");
  // Guards the two indexes below; an unset property gives an empty list.
  ASSERT_GE(motif.size(), 2u);
  EXPECT_TRUE(motif[0] & 1) << "functions present";
  // 1 | 16 = 17: all functions except maximize.
  EXPECT_EQ(motif[1], 1 | 16);

  plugin_->setMaximizable(true);
  // The property is rewritten on the mapped window without a new map; the sync makes sure the
  // server has it before it is read.
  gdk_display_sync(gtk_widget_get_display(window_));
  motif = longProperty(window_, "_MOTIF_WM_HINTS");
  ASSERT_GE(motif.size(), 2u);
  // Back to 1: all functions, with nothing taken away.
  EXPECT_EQ(motif[1], 1);
}

TEST_F(WindowManagerPluginTest, WaitUntilReadyToShowAppliesTheOptionsAndAnswersLater) {
  bool ready = false;
  embedding::WindowOptions options;
  options.size = embedding::Size{400, 647};
  options.center = true;
  options.title = "Demo App";
  plugin_->ensureInitialized();
  plugin_->waitUntilReadyToShow(options, [&] { ready = true; });
  // The title is set before the call returns, but the callback must wait for the main loop, so a
  // caller can finish its own setup first.
  EXPECT_FALSE(ready) << "answers from the main loop";
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window_)), "Demo App");
  ASSERT_TRUE(pumpUntil([&] { return ready; }));
  EXPECT_FALSE(plugin_->isVisible()) << "showing is the app's next step";
  showAndWait();
  plugin_->focus();
  EXPECT_TRUE(plugin_->isVisible());
}

TEST_F(WindowManagerPluginTest, SetTitleAlsoRetitlesAHeaderBar) {
  GtkWidget* bar = gtk_header_bar_new();
  gtk_header_bar_set_title(GTK_HEADER_BAR(bar), "Orvane Connect");
  gtk_widget_show(bar);
  // The header bar is attached before the window is realized, as GTK requires of a custom title
  // bar.
  gtk_window_set_titlebar(GTK_WINDOW(window_), bar);
  plugin_->setTitle("Ondrix");
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window_)), "Ondrix");
  // A header bar shows its own title when it has one, so setting only the window's title would
  // leave the old text on screen.
  EXPECT_STREQ(gtk_header_bar_get_title(GTK_HEADER_BAR(bar)), "Ondrix");
}

// Centring on a display of its own, whose (faked) window manager announces a
// work area: the window goes to the middle of the work area, not of the screen.
class CenteringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing_support::initGtkOnPrivateServer()) GTEST_SKIP() << "no X server for GTK";
    // A screen of known size, so that expected positions can be given as exact numbers.
    server_ = testing_support::XServer::start({"-screen", "0", "1280x800x24"});
    if (!server_) GTEST_SKIP() << "Xvfb cannot be started";
    // Before GDK opens the display: it reads the window manager once.
    wm_ = testing_support::FakeWindowManager::announce(server_->display(), "Test WM",
                                                       GdkRectangle{0, 40, 1280, 720});
    ASSERT_TRUE(wm_);
    display_ = gdk_display_open(server_->display().c_str());
    ASSERT_NE(display_, nullptr);
  }
  // The reverse of SetUp: window, display connection, announcement, server. Xlib ends the process
  // when a connection breaks, so each connection has to close before its server stops. Null checks
  // cover a SetUp that skipped halfway.
  void TearDown() override {
    if (window_ != nullptr) gtk_widget_destroy(window_);
    if (display_ != nullptr) gdk_display_close(display_);
    wm_.reset();
    server_.reset();
  }
  void warpPointer(int x, int y) {
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display_));
    gdk_device_warp(pointer, gdk_display_get_default_screen(display_), x, y);
    // The warp is only a request; after the sync the server has moved the pointer.
    gdk_display_sync(display_);
  }
  // Position on the root window; with no window manager to add a frame, this is the window's own
  // corner.
  std::pair<int, int> windowOrigin() {
    int x = -1;
    int y = -1;
    gdk_window_get_root_origin(gtk_widget_get_window(window_), &x, &y);
    return {x, y};
  }

  std::unique_ptr<testing_support::XServer> server_;
  std::unique_ptr<testing_support::FakeWindowManager> wm_;
  GdkDisplay* display_ = nullptr;
  GtkWidget* window_ = nullptr;
};

TEST_F(CenteringTest, ScreenInfoReportsBoundsWorkAreaAndPointer) {
  // Given this display explicitly, because the default one belongs to the other server.
  host::ScreenRetrieverPlugin screens(display_);
  const auto displays = screens.displays();
  ASSERT_EQ(displays.size(), 1u);
  EXPECT_EQ(displays[0].bounds.width, 1280);
  EXPECT_EQ(displays[0].bounds.height, 800);
  EXPECT_EQ(displays[0].visibleArea.y, 40);
  EXPECT_EQ(displays[0].visibleArea.height, 720);
  EXPECT_EQ(displays[0].scaleFactor, 1);
  // With a single monitor, the primary must be that one.
  EXPECT_EQ(screens.primaryDisplay().id, displays[0].id);
  warpPointer(100, 200);
  EXPECT_EQ(screens.cursorPosition(), (std::pair<double, double>{100, 200}));
}

TEST_F(CenteringTest, CentresTheWindowInTheWorkArea) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // A new window belongs to the default display's screen, so it is moved to the test's server
  // before anything is shown.
  gtk_window_set_screen(GTK_WINDOW(window_), gdk_display_get_default_screen(display_));
  // A local object, so it is gone before TearDown destroys the window.
  host::WindowManagerPlugin plugin(GTK_WINDOW(window_));
  warpPointer(900, 500);
  plugin.setSize({400, 647});
  plugin.center();
  plugin.show();
  // (1280 - 400) / 2 = 440; 40 + (720 - 647) / 2 = 76.
  ASSERT_TRUE(pumpUntil([this] {
    return gtk_widget_get_mapped(window_) && windowOrigin() == std::pair{440, 76};
  })) << windowOrigin().first
      << "," << windowOrigin().second;

  // A window moved away jumps back on the next centring (a bootstrap retry).
  plugin.setPosition(10, 10);
  // Seeing the window at (10, 10) first matters: otherwise the last wait could be satisfied by the
  // old centred position.
  ASSERT_TRUE(pumpUntil([this] { return windowOrigin() == std::pair{10, 10}; }));
  plugin.center();
  ASSERT_TRUE(pumpUntil([this] { return windowOrigin() == std::pair{440, 76}; }));
}

TEST(PickMonitor, TheMonitorHoldingThePointerElseThePrimary) {
  // Side by side: the second covers x from 800 to 1439 and y from 0 to 479. The second argument
  // below is the index of the primary, then come the pointer's x and y.
  const std::vector<GdkRectangle> two = {{0, 0, 800, 600}, {800, 0, 640, 480}};
  EXPECT_EQ(host::pickMonitor(two, 0, 100, 100), 0);
  EXPECT_EQ(host::pickMonitor(two, 0, 1000, 100), 1) << "on the second display";
  // Right and bottom edges are exclusive: 800 + 640 = 1440 is already outside.
  EXPECT_EQ(host::pickMonitor(two, 0, 1439, 479), 1) << "its last pixel";
  EXPECT_EQ(host::pickMonitor(two, 0, 1000, 550), 0) << "below the second: on none, primary";
  EXPECT_EQ(host::pickMonitor(two, 1, 1000, 550), 1) << "the primary, whichever it is";
  // x = -5 lies left of both, so the primary is used.
  EXPECT_EQ(host::pickMonitor(two, 1, -5, 10), 1);
  EXPECT_EQ(host::pickMonitor(two, -1, 5000, 10), 0) << "no primary: the first";
  // With no monitors there is no valid index to return, so callers have to expect -1.
  EXPECT_EQ(host::pickMonitor({}, -1, 0, 0), -1);
}

}  // namespace
