#pragma once
// The home tab on a page of its own against the demo panel and the stand-in
// core, signed in as the demo account, with the core service reset before
// and stopped after each test. The demo settings point the delay tests at
// the panel's /generate_204 on 127.0.0.1:18080, so the panel listens there
// (the test is skipped while something else holds that port).
#include <chrono>
#include <functional>

#include "app/screens/dash/home/home_page.h"
#include "tests/screens/screen_harness.h"

namespace home_test {

// The home tab alone on a page, as the dashboard shows it.
class HomeScreen : public app::Screen {
 public:
  HomeScreen();
  app::HomePage home;
  int plansOpened = 0;
};

class HomeTabFixture : public screen_test::ScreenHarness {
 protected:
  void SetUp() override;
  void TearDown() override;

  HomeScreen& open();
  app::HomePageState& state() { return top<HomeScreen>()->home.state(); }

  // Runs the loop with the manual clock moving 2.5 times faster than real
  // time until `done` holds (30 s of real time at most). Faster would let
  // the clock's time-outs overtake real connections on a loaded machine.
  bool runUntil(const std::function<bool()>& done);
  // The loop and the manual clock for `span` of the clock's time.
  void runFor(std::chrono::milliseconds span);
};

}  // namespace home_test
