#pragma once
// A control alone in a real window on the test display, a manual clock for
// its animations and timers, input the way a user gives it (pointer and keys
// through the display, which picks the widget under the pointer), and the
// pixels a widget paints.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <chrono>
#include <memory>

#include "app/components/theme/color.h"
#include "tests/support/manual_clock.h"

namespace kit_test {

class KitTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Puts `content` (managed) alone into a window of this size and waits
  // until it has been painted.
  void show(Gtk::Widget& content, int width = 400, int height = 647);
  Gtk::Window& window() { return *window_; }

  // Moves the manual clock on, then lets frames run so animations catch up.
  void advance(std::chrono::milliseconds by);
  // Waits for `count` painted frames.
  void frames(int count = 2);

  // The real pointer: moved over the centre of `target` (or a point of it),
  // its primary button pressed and released there.
  void moveTo(Gtk::Widget& target);
  void moveTo(Gtk::Widget& target, int x, int y);
  void press(Gtk::Widget& target);
  void release(Gtk::Widget& target);
  void click(Gtk::Widget& target);
  void clickAt(Gtk::Widget& target, int x, int y);
  // Primary button down at the centre of `target`, moved by (dx, dy) in
  // small steps, released there.
  void drag(Gtk::Widget& target, int dx, int dy);
  // One notch of the mouse wheel over the centre of `target`.
  void wheel(Gtk::Widget& target, bool up);
  // A key press and release, handed to the window as the display would.
  void key(guint keyval, GdkModifierType modifiers = GdkModifierType(0));

  // The cursor of the window the pointer is in over the centre of `target`
  // (nullptr: the parent's, the arrow).
  GdkCursor* cursorOver(Gtk::Widget& target);

  // What `widget` paints, on a transparent surface of its size.
  static Cairo::RefPtr<Cairo::ImageSurface> render(Gtk::Widget& widget);
  // The colour of one pixel, alpha not premultiplied.
  static app::Color pixel(const Cairo::RefPtr<Cairo::ImageSurface>& surface, int x, int y);
  // Colours within a few 255ths on each channel.
  static ::testing::AssertionResult sameColor(const app::Color& actual, const app::Color& expected,
                                              double tolerance = 0.02);

  testing_support::ManualClock clock_;

 private:
  void button(guint number, bool down);

  std::unique_ptr<Gtk::Window> window_;
  gulong paintHandler_ = 0;
  int paints_ = 0;
};

}  // namespace kit_test
