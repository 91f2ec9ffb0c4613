// The dashboard at rest: once the core answers, the latencies are in and the
// animations have played, nothing asks the window for another frame.
#include <gtest/gtest.h>

#include "app/screens/dash/dashboard_screen.h"
#include "tests/screens/dash/home/home_tab_fixture.h"
#include "tests/support/loop.h"

namespace {

using namespace std::chrono_literals;

// Counts the frames the window's frame clock paints while it is held.
class FrameCounter {
 public:
  explicit FrameCounter(Gtk::Window& window)
      : clock_(gdk_window_get_frame_clock(window.get_window()->gobj())) {
    handler_ = g_signal_connect(clock_, "paint", G_CALLBACK(&FrameCounter::onPaint), this);
  }
  ~FrameCounter() { g_signal_handler_disconnect(clock_, handler_); }
  FrameCounter(const FrameCounter&) = delete;
  FrameCounter& operator=(const FrameCounter&) = delete;

  int frames() const { return frames_; }

 private:
  static void onPaint(GdkFrameClock*, gpointer self) { ++static_cast<FrameCounter*>(self)->frames_; }

  GdkFrameClock* clock_;
  gulong handler_ = 0;
  int frames_ = 0;
};

class IdleDashboardTest : public home_test::HomeTabFixture {};

TEST_F(IdleDashboardTest, DrawsNoFrameOnceItsAnimationsHaveEnded) {
  showPage(std::make_unique<app::DashboardScreen>(services()));
  ASSERT_TRUE(runUntil([&] {
    return engine().coreRunning() && !engine().groupMembers().empty() && !engine().latencyLoading();
  }));
  // The pointer rests on the notices, which holds their 4-second turn (the
  // one timer that animates the dashboard while it is shown); the map's
  // glide and pulses and a slide under way all end within this.
  top<app::DashboardScreen>()->homePage().state()._pauseNoticeTimer();
  runFor(10s);
  testing_support::pumpFor(300ms);

  // The app's clock stands still now, so none of its timers fires: any
  // frame comes from something that keeps animating (or redrawing) itself.
  FrameCounter counter(window());
  testing_support::pumpFor(2s);
  EXPECT_EQ(counter.frames(), 0) << "the idle dashboard keeps drawing";

  // Still alive: a change on screen is drawn.
  FrameCounter after(window());
  window().queue_draw();
  ASSERT_TRUE(testing_support::pumpUntil([&] { return after.frames() > 0; }));
}

}  // namespace
