#pragma once
// A screen in a real window of the app's size (400 x 647), with the app's
// view and shell, against the in-process demo panel: `apiClient` points at
// it, the sign-in token starts and ends empty, and the user's data folders
// are private to the test program. A manual clock drives the app's timers
// (request time-outs, animations, toasts), and input goes through the
// display the way a user gives it.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/components/shell/navigator.h"
#include "app/components/shell/screen.h"
#include "app/components/shell/shell.h"
#include "app/runtime/task.h"
#include "app/services/app_services.h"
#include "embedding/app_view.h"
#include "tests/support/manual_clock.h"
#include "tools/demo_panel/demo_panel.h"

namespace screen_test {

class ScreenHarness : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Shows `page` alone in the navigator and waits until it is on screen.
  void showPage(std::unique_ptr<app::Screen> page);
  // Waits until the top page is on screen and no page slides any more.
  void settle();
  app::Shell& shell() { return *shell_; }
  Gtk::Window& window() { return *window_; }
  // The navigator's top page as T, or nullptr.
  template <class T>
  T* top() {
    return dynamic_cast<T*>(topScreen());
  }
  app::Screen* topScreen();
  // The test's own services (over the process's preferences and secrets).
  app::AppServices& services() { return *services_; }

  // The demo account, signed in for real: its session is held (and stored)
  // as after a sign-in.
  void signInDemoAccount();
  // The demo account without a plan: the home tab then starts no core.
  void removeDemoPlan();
  // The stand-in core and rule sets in the support folder, for screens that
  // start the core.
  static void installStandinCore();

  // The one mapped control (labels aside) on the top page whose accessible
  // name is `name`; fails the test (and throws) when there is none or more
  // than one.
  Gtk::Widget& named(const Glib::ustring& name);
  Gtk::Entry& entryNamed(const Glib::ustring& name);
  // The same within `root` (a sheet), mapped controls only.
  Gtk::Widget& namedIn(Gtk::Widget& root, const Glib::ustring& name);
  // Whether a mapped widget on the top page has that accessible name.
  bool showsNamed(const Glib::ustring& name);
  // Texts of the mapped labels on the top page, in tree order.
  std::vector<std::string> shownTexts();
  // Toasts up now, by their text, as assistive tools find them.
  bool toastShows(const std::string& text);
  std::size_t toastCount();

  // How many requests the panel received for `path`.
  int requestsTo(const std::string& path);
  // The body of the last request for `path`, as JSON; throws when none came.
  nlohmann::json lastBodyTo(const std::string& path);

  // A primary-button click at the centre of `target`, through the display.
  void click(Gtk::Widget& target);
  void clickNamed(const Glib::ustring& name) { click(named(name)); }
  // A key press and release; the focused widget gets it.
  void press(guint keyval, GdkModifierType modifiers = GdkModifierType(0));
  // Moves the manual clock on and lets the loop run a little.
  void advance(std::chrono::milliseconds by);
  // Runs the loop, moving the manual clock on in steps as well, until the
  // task ends (for work that waits on timers).
  void finish(app::Task<void> task);

  testing_support::ManualClock clock_;  // first: outlives every timer of the view
  demo_panel::DemoPanel panel;
  std::unique_ptr<app::AppServices> services_;
  std::unique_ptr<Gtk::Window> window_;
  embedding::AppView* view_ = nullptr;
  app::Shell* shell_ = nullptr;
};

}  // namespace screen_test
