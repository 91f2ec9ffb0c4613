#include "tests/components/kit/kit_harness.h"

#include <dlfcn.h>
#include <gdk/gdkkeysyms.h>
#include <gdk/gdkx.h>

#include <cmath>

#include "app/components/theme/theme.h"
#include "app/services/theme_prefs.h"
#include "tests/support/loop.h"
#include "tests/support/x_server.h"


namespace kit_test {

using namespace std::chrono_literals;
using testing_support::pumpUntil;

namespace {

// The XTest extension moves the real pointer and presses its real buttons,
// so the X server and GDK pick the window under it as they do for a user.
// Loaded at run time: part of every X installation, not a library the tests
// link.
struct XTest {
  using Motion = int (*)(Display*, int, int, int, unsigned long);
  using Button = int (*)(Display*, unsigned int, int, unsigned long);
  Motion motion = nullptr;
  Button button = nullptr;

  static const XTest& get() {
    static const XTest xtest = [] {
      XTest t;
      if (void* lib = dlopen("libXtst.so.6", RTLD_NOW)) {
        t.motion = reinterpret_cast<Motion>(dlsym(lib, "XTestFakeMotionEvent"));
        t.button = reinterpret_cast<Button>(dlsym(lib, "XTestFakeButtonEvent"));
      }
      return t;
    }();
    return xtest;
  }
  bool usable() const { return motion && button; }
};

}  // namespace

void KitTest::SetUp() {
  if (!testing_support::initGtkOnPrivateServer()) GTEST_SKIP() << "needs a display";
  if (!XTest::get().usable()) GTEST_SKIP() << "needs the XTest extension's library";
  app::ThemePrefs::themeNotifier().set(app::ThemeMode::Light);
  app::Theme::instance().attach(*app::Color::fromHex("#7154fe"));
  clock_.advance(1s);  // any theme fade ends
}

void KitTest::TearDown() {
  if (window_ && window_->get_window() && paintHandler_ != 0) {
    g_signal_handler_disconnect(gdk_window_get_frame_clock(window_->get_window()->gobj()),
                                paintHandler_);
  }
  window_.reset();
  clock_.advance(1s);
}

void KitTest::show(Gtk::Widget& content, int width, int height) {
  window_ = std::make_unique<Gtk::Window>();
  window_->get_style_context()->add_class("oc-view");
  window_->set_default_size(width, height);
  window_->move(0, 0);
  window_->add(content);
  window_->show_all();
  // Key focus, as the window a user works in has: there is no window manager
  // to give it, so the window takes it itself.
  window_->present();
  ASSERT_TRUE(pumpUntil([this] { return window_->get_mapped() && window_->has_toplevel_focus(); }));
  paintHandler_ = g_signal_connect_swapped(
      gdk_window_get_frame_clock(window_->get_window()->gobj()), "after-paint",
      G_CALLBACK(+[](int* paints) { ++*paints; }), &paints_);
  frames(3);
}

void KitTest::advance(std::chrono::milliseconds by) {
  clock_.advance(by);
  frames();
}

void KitTest::frames(int count) {
  for (int i = 0; i < count; ++i) {
    const int before = paints_;
    window_->queue_draw();
    ASSERT_TRUE(pumpUntil([&] { return paints_ > before; })) << "the window stopped painting";
  }
}

void KitTest::deliver() {
  // The server handles fake input on its own time: a round trip makes sure
  // its events have reached us, and they are handled before going on.
  GdkDisplay* display = gdk_display_get_default();
  gdk_display_sync(display);
  while (gdk_events_pending()) g_main_context_iteration(nullptr, FALSE);
}

void KitTest::moveTo(Gtk::Widget& target) {
  moveTo(target, target.get_allocated_width() / 2, target.get_allocated_height() / 2);
}

void KitTest::moveTo(Gtk::Widget& target, int x, int y) {
  ASSERT_TRUE(target.get_mapped()) << "pointing at a widget that is not on screen";
  int wx = 0, wy = 0, ox = 0, oy = 0;
  ASSERT_TRUE(target.translate_coordinates(*window_, x, y, wx, wy));
  window_->get_window()->get_origin(ox, oy);
  XTest::get().motion(gdk_x11_display_get_xdisplay(gdk_display_get_default()), -1, ox + wx, oy + wy,
                      0);
  deliver();
}

void KitTest::button(guint number, bool down) {
  XTest::get().button(gdk_x11_display_get_xdisplay(gdk_display_get_default()), number, down, 0);
  deliver();
  frames(1);
}

void KitTest::press(Gtk::Widget& target) {
  moveTo(target);
  button(1, true);
}

void KitTest::release(Gtk::Widget& target) {
  moveTo(target);
  button(1, false);
}

void KitTest::click(Gtk::Widget& target) {
  clickAt(target, target.get_allocated_width() / 2, target.get_allocated_height() / 2);
}

void KitTest::clickAt(Gtk::Widget& target, int x, int y) {
  moveTo(target, x, y);
  button(1, true);
  button(1, false);
}

void KitTest::drag(Gtk::Widget& target, int dx, int dy) {
  const int x = target.get_allocated_width() / 2, y = target.get_allocated_height() / 2;
  moveTo(target, x, y);
  button(1, true);
  constexpr int kSteps = 10;
  for (int i = 1; i <= kSteps; ++i) moveTo(target, x + dx * i / kSteps, y + dy * i / kSteps);
  button(1, false);
}

void KitTest::wheel(Gtk::Widget& target, bool up) {
  // X reports wheel notches as clicks of buttons 4 (up) and 5 (down).
  moveTo(target);
  button(up ? 4 : 5, true);
  button(up ? 4 : 5, false);
}

void KitTest::key(guint keyval, GdkModifierType modifiers) {
  // Key events need no picking: the window hands them to its focus widget.
  GdkDisplay* display = gdk_display_get_default();
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &count);
  for (auto type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    event->key.window = GDK_WINDOW(g_object_ref(window_->get_window()->gobj()));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = keyval;
    event->key.state = modifiers;
    event->key.hardware_keycode = count > 0 ? keys[0].keycode : 0;
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
  g_free(keys);
  frames(1);
}

GdkCursor* KitTest::cursorOver(Gtk::Widget& target) {
  moveTo(target);
  GdkDevice* pointer =
      gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  GdkWindow* under = gdk_device_get_window_at_position(pointer, nullptr, nullptr);
  return under ? gdk_window_get_cursor(under) : nullptr;
}

Cairo::RefPtr<Cairo::ImageSurface> KitTest::render(Gtk::Widget& widget) {
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, widget.get_allocated_width(),
                                             widget.get_allocated_height());
  auto cr = Cairo::Context::create(surface);
  gtk_widget_draw(widget.gobj(), cr->cobj());
  surface->flush();
  return surface;
}

app::Color KitTest::pixel(const Cairo::RefPtr<Cairo::ImageSurface>& surface, int x, int y) {
  const unsigned char* row = surface->get_data() + y * surface->get_stride();
  const auto argb = *reinterpret_cast<const std::uint32_t*>(row + 4 * x);
  const double a = ((argb >> 24) & 0xFF) / 255.0;
  if (a == 0) return {0, 0, 0, 0};
  auto channel = [a](std::uint32_t v) { return std::min(1.0, (v & 0xFF) / 255.0 / a); };
  return {channel(argb >> 16), channel(argb >> 8), channel(argb), a};
}

::testing::AssertionResult KitTest::sameColor(const app::Color& actual, const app::Color& expected,
                                              double tolerance) {
  const bool close = std::abs(actual.r - expected.r) <= tolerance &&
                     std::abs(actual.g - expected.g) <= tolerance &&
                     std::abs(actual.b - expected.b) <= tolerance &&
                     std::abs(actual.a - expected.a) <= tolerance;
  if (close) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual.css() << " is not " << expected.css();
}

}  // namespace kit_test
