/*
 * Drives a real GTK window for the kit tests. SetUp() brings up the display and the light theme,
 * show() puts a widget into a window and starts counting its paints, and the input helpers send
 * pointer and key events through that window. frames() turns the paint count into a way to wait,
 * so a test checks its widget after GTK has handled the input and drawn. Animation time comes from
 * the manual clock, and render() with pixel() reads back what a widget draws.
 */
#include "tests/components/kit/kit_harness.h"

#include <gdk/gdkkeysyms.h>
#include <gdk/gdkx.h>

#include <cmath>

#include "app/components/theme/theme.h"
#include "app/services/theme_prefs.h"
#include "tests/support/loop.h"
#include "tests/support/synthetic_input.h"
#include "tests/support/x_server.h"


namespace kit_test {

using namespace std::chrono_literals;
using testing_support::pumpUntil;

void KitTest::SetUp() {
  // A skip ends SetUp() and the test body does not run, but TearDown() still does, so it has to
  // cope with a missing window.
  if (!testing_support::initGtkOnPrivateServer()) GTEST_SKIP() << "needs a display";
  if (!testing_support::xtestAvailable()) GTEST_SKIP() << "needs the XTest extension's library";
  app::ThemePrefs::themeNotifier().set(app::ThemeMode::Light);
  app::Theme::instance().attach(*app::Color::fromHex("#7154fe"));
  clock_.advance(1s);  // any theme fade ends
}

void KitTest::TearDown() {
  // Disconnects before the window goes, because the handler writes to paints_ in this fixture and
  // the frame clock could otherwise call it after the fixture is gone. Tests that did not get as
  // far as connecting have nothing to undo.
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
  // On failure this leaves show() alone, before the paint handler is connected.
  ASSERT_TRUE(pumpUntil([this] { return window_->get_mapped() && window_->has_toplevel_focus(); }));
  // The swapped connection passes &paints_ as the first argument, so a plain function without
  // captures can count the paints.
  paintHandler_ = g_signal_connect_swapped(
      gdk_window_get_frame_clock(window_->get_window()->gobj()), "after-paint",
      G_CALLBACK(+[](int* paints) { ++*paints; }), &paints_);
  frames(3);
}

// The clock moves in one jump, so an animation goes straight to its value at the new time; the
// frames then let it be applied and drawn.
void KitTest::advance(std::chrono::milliseconds by) {
  clock_.advance(by);
  frames();
}

void KitTest::frames(int count) {
  for (int i = 0; i < count; ++i) {
    // The count is taken before the redraw is requested, so a paint that follows at once is not
    // missed. An idle window would not paint by itself, hence one request per turn.
    const int before = paints_;
    window_->queue_draw();
    ASSERT_TRUE(pumpUntil([&] { return paints_ > before; })) << "the window stopped painting";
  }
}

void KitTest::moveTo(Gtk::Widget& target) {
  moveTo(target, target.get_allocated_width() / 2, target.get_allocated_height() / 2);
}

void KitTest::moveTo(Gtk::Widget& target, int x, int y) {
  ASSERT_TRUE(target.get_mapped()) << "pointing at a widget that is not on screen";
  int wx = 0, wy = 0;
  // The pointer is placed in window coordinates, so the widget's own point is converted first,
  // using the layout at this moment.
  ASSERT_TRUE(target.translate_coordinates(*window_, x, y, wx, wy));
  testing_support::movePointerTo(*window_, wx, wy);
}

void KitTest::button(guint number, bool down) {
  testing_support::pressButton(number, down);
  // Waiting for a paint gives GTK the time to handle the button event, so callers can check its
  // effect right away. Moving the pointer alone does not wait.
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
  // Multiplies before dividing, so integer rounding does not add up and the last step lands
  // exactly on (dx, dy): with dy = 220 the steps are 22, 44 and so on up to 220.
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
  testing_support::sendKey(*window_, keyval, modifiers);
  frames(1);
}

GdkCursor* KitTest::cursorOver(Gtk::Widget& target) {
  moveTo(target);
  GdkDevice* pointer =
      gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  // Asks for the innermost window under the pointer, since that one's cursor applies. The cursor
  // returned belongs to that window; callers must not unref it.
  GdkWindow* under = gdk_device_get_window_at_position(pointer, nullptr, nullptr);
  return under ? gdk_window_get_cursor(under) : nullptr;
}

Cairo::RefPtr<Cairo::ImageSurface> KitTest::render(Gtk::Widget& widget) {
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, widget.get_allocated_width(),
                                             widget.get_allocated_height());
  auto cr = Cairo::Context::create(surface);
  gtk_widget_draw(widget.gobj(), cr->cobj());
  // Cairo must finish pending drawing before pixel() reads the memory directly.
  surface->flush();
  return surface;
}

app::Color KitTest::pixel(const Cairo::RefPtr<Cairo::ImageSurface>& surface, int x, int y) {
  // Rows are a stride apart, which may be more than 4 × width bytes.
  const unsigned char* row = surface->get_data() + y * surface->get_stride();
  const auto argb = *reinterpret_cast<const std::uint32_t*>(row + 4 * x);
  const double a = ((argb >> 24) & 0xFF) / 255.0;
  if (a == 0) return {0, 0, 0, 0};
  // ARGB32 stores colours multiplied by alpha, so they are divided back: red 64 at alpha 128 gives
  // 64 / 128 = 0.5. The cap absorbs rounding above 1, and alpha 0 has already returned, so there
  // is no division by zero.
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
