/*
 * Builds the window, view, shell and first page for every shell test and feeds them real pointer
 * and key input. SetUp fixes the theme, pushes the page and waits for mapping and keyboard focus
 * before it counts paints; TearDown undoes this in reverse. Time comes from a manual clock, while
 * painting runs on the real main loop, so advance() moves the clock and then waits for frames to
 * show the result. The input helpers likewise wait for a frame before they return.
 */
#include "tests/components/shell/shell_harness.h"

#include <gdk/gdkkeysyms.h>
#include <gdk/gdkx.h>

#include "app/components/shell/navigator.h"
#include "app/components/shell/screen.h"
#include "app/components/theme/theme.h"
#include "app/services/theme_prefs.h"
#include "tests/support/loop.h"
#include "tests/support/synthetic_input.h"
#include "tests/support/widget_tree.h"
#include "tests/support/x_server.h"


namespace shell_test {

using namespace std::chrono_literals;
using testing_support::pumpUntil;

void ShellHarness::SetUp() {
  // GTEST_SKIP returns from SetUp, so the window may never be made; TearDown still runs and has to
  // cope with that.
  if (!testing_support::initGtkOnPrivateServer()) GTEST_SKIP() << "needs a display";
  if (!testing_support::xtestAvailable()) GTEST_SKIP() << "needs the XTest extension's library";
  // The theme is shared by the whole process, so every test starts from Light whatever the one
  // before it chose.
  app::ThemePrefs::themeNotifier().set(app::ThemeMode::Light);
  app::Theme::instance().attach(*app::Color::fromHex("#7154fe"));

  window_ = std::make_unique<Gtk::Window>();
  window_->set_default_size(400, 647);
  // A fixed size keeps the positions that tests click and measure from changing.
  window_->set_resizable(false);
  view_ = Gtk::make_managed<embedding::AppView>(embedding::Project("/assets", "/lib/appcore.so"),
                                                nullptr);
  window_->add(*view_);
  shell_ = &app::Shell::attach(*view_);

  auto first = std::make_unique<app::Screen>();
  pageButton_ = Gtk::make_managed<Gtk::Button>("Page button");
  pageButton_->set_valign(Gtk::ALIGN_END);
  pageButton_->set_vexpand(true);
  pageButton_->signal_clicked().connect([this] { ++pageClicks_; });
  first->pack_start(*pageButton_);
  first->show_all();
  // The raw pointer is taken before the page is moved into the navigator.
  page_ = first.get();
  shell_->navigator().push(std::move(first));

  view_->show();
  window_->show();
  ASSERT_TRUE(pumpUntil([this] { return view_->get_mapped() && pageButton_->get_mapped(); }));
  // A user's keys reach a window that has the keyboard focus; with no window
  // manager the X server gives it to the window under the pointer.
  movePointer(window_->get_width() / 2, window_->get_height() / 2);
  ASSERT_TRUE(pumpUntil([this] { return window_->is_active(); })) << "the window never got focus";
  // Counts finished paints. The swapped connection passes `paints_` as the first argument, which
  // the captureless callback needs.
  paintHandler_ = g_signal_connect_swapped(
      gdk_window_get_frame_clock(window_->get_window()->gobj()), "after-paint",
      G_CALLBACK(+[](int* paints) { ++*paints; }), &paints_);
  frames(3);
}

void ShellHarness::TearDown() {
  // A skipped test has no window, and some tests reset it themselves, so the frame clock is asked
  // for only when it exists.
  if (window_ && window_->get_window() && paintHandler_ != 0) {
    g_signal_handler_disconnect(gdk_window_get_frame_clock(window_->get_window()->gobj()),
                                paintHandler_);
  }
  window_.reset();
  // Let a running theme fade finish on this test's clock.
  clock_.advance(1s);
}

void ShellHarness::advance(std::chrono::milliseconds by) {
  clock_.advance(by);
  frames();
}

void ShellHarness::frames(int count) {
  for (int i = 0; i < count; ++i) {
    // The count is noted before the draw is requested, so a paint that comes at once is not
    // missed.
    const int before = paints_;
    // An idle window does not paint by itself; without this request the wait would run out.
    view_->queue_draw();
    ASSERT_TRUE(pumpUntil([&] { return paints_ > before; })) << "the window stopped painting";
  }
}

void ShellHarness::click(Gtk::Widget& target) {
  ASSERT_TRUE(target.get_mapped()) << "clicking a widget that is not on screen";
  int x = 0, y = 0;
  // Takes the middle of the widget and turns it into window coordinates; a widget 100 by 40 is
  // clicked at its own (50, 20).
  ASSERT_TRUE(target.translate_coordinates(*window_, target.get_allocated_width() / 2,
                                           target.get_allocated_height() / 2, x, y));
  clickWindow(x, y);
}

void ShellHarness::clickView(int x, int y) {
  int wx = 0, wy = 0;
  ASSERT_TRUE(view_->translate_coordinates(*window_, x, y, wx, wy));
  clickWindow(wx, wy);
}

void ShellHarness::movePointer(int x, int y) {
  testing_support::movePointerTo(*window_, x, y);
}

void ShellHarness::clickWindow(int x, int y) {
  movePointer(x, y);
  // Button 1 goes down and then up, as a click needs both.
  for (bool down : {true, false}) testing_support::pressButton(1, down);
  frames(1);
}

void ShellHarness::press(guint keyval, GdkModifierType modifiers) {
  testing_support::sendKey(*window_, keyval, modifiers);
  frames(1);
}

std::vector<Gtk::Widget*> ShellHarness::find(Gtk::Widget& root,
                                             const std::function<bool(Gtk::Widget&)>& match) {
  return testing_support::findWidgets(root, match);
}

bool ShellHarness::hasClass(Gtk::Widget& widget, const char* name) {
  return widget.get_style_context()->has_class(name);
}

Gtk::Widget& ShellHarness::only(const char* name) {
  auto found = find(*view_, [name](Gtk::Widget& w) { return hasClass(w, name); });
  if (found.size() != 1) {
    ADD_FAILURE() << found.size() << " widgets of class " << name;
    // A reference has to be returned even on failure, so the test goes on with the view after the
    // failure is recorded.
    return *view_;
  }
  return *found.front();
}

}  // namespace shell_test
