#pragma once
// A real window with the app's view and its shell on the test display, a
// manual clock for the timers and animations, and input the way a user
// gives it: pointer clicks picked by position, key presses through the
// window.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "app/components/shell/shell.h"
#include "embedding/app_view.h"
#include "tests/support/manual_clock.h"

namespace shell_test {

class ShellHarness : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  app::Shell& shell() { return *shell_; }
  embedding::AppView& view() { return *view_; }
  Gtk::Window& window() { return *window_; }

  // Moves the manual clock on, then lets a few frames run so that the
  // animations catch up with it.
  void advance(std::chrono::milliseconds by);
  // Waits for `count` painted frames of the window.
  void frames(int count = 2);

  // A primary-button click at the centre of `target`, or at a point of the
  // view; the display picks the widget under it.
  void click(Gtk::Widget& target);
  void clickView(int x, int y);
  void press(guint keyval, GdkModifierType modifiers = GdkModifierType(0));

  // Every widget below `root` (itself included) for which `match` holds.
  static std::vector<Gtk::Widget*> find(Gtk::Widget& root,
                                        const std::function<bool(Gtk::Widget&)>& match);
  static bool hasClass(Gtk::Widget& widget, const char* name);
  // The widget with style class `name` below the view; fails the test when
  // there is not exactly one.
  Gtk::Widget& only(const char* name);

  testing_support::ManualClock clock_;  // first: outlives every timer of the view
  std::unique_ptr<Gtk::Window> window_;
  embedding::AppView* view_ = nullptr;
  app::Shell* shell_ = nullptr;
  Gtk::Box* page_ = nullptr;  // the first page, holding pageButton_
  Gtk::Button* pageButton_ = nullptr;
  int pageClicks_ = 0;

 private:
  void movePointer(int x, int y);  // in window coordinates
  void clickWindow(int x, int y);
  gulong paintHandler_ = 0;
  int paints_ = 0;
};

}  // namespace shell_test
