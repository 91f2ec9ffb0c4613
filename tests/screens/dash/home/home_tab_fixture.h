#pragma once
// The home tab on a page of its own against the demo panel and the stand-in
// core, signed in as the demo account, with the core service reset before
// and stopped after each test. The panel listens where the demo settings
// point the delay tests (the test is skipped while something else holds
// that port).
#include <chrono>
#include <functional>

#include "app/screens/dash/home/home_page.h"
#include "tests/screens/screen_harness.h"

namespace home_test {

// The home tab alone on a page, as the dashboard shows it.
class HomeScreen : public app::Screen {
 public:
  explicit HomeScreen(app::AppServices& services);
  app::HomePage home;
  int plansOpened = 0;
};

class HomeTabFixture : public screen_test::ScreenHarness {
 protected:
  void SetUp() override;
  void TearDown() override;

  HomeScreen& open();
  app::HomePageState& state() { return top<HomeScreen>()->home.state(); }
  app::ConnectionController& engine() { return services().connection(); }
  app::SingboxService& core() { return services().core(); }

  // The loop and this test's manual clock, as test_services::runUntil and
  // runFor run them.
  bool runUntil(const std::function<bool()>& done);
  void runFor(std::chrono::milliseconds span);
};

}  // namespace home_test
