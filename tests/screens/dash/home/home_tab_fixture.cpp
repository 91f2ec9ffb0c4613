#include "tests/screens/dash/home/home_tab_fixture.h"

#include "app/platform/preferences.h"
#include "app/services/singbox/singbox_service.h"
#include "tests/services/connection/demo_session.h"
#include "tests/support/loop.h"
#include "tests/support/run_task.h"

namespace home_test {

HomeScreen::HomeScreen(app::AppServices& services) : home(services, [this] { ++plansOpened; }) {
  pack_start(home, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

void HomeTabFixture::SetUp() {
  REQUIRE_DEMO_PANEL_PORT();
  panel.options().port = test_services::kDemoPanelPort;
  ScreenHarness::SetUp();
  if (IsSkipped() || HasFatalFailure()) return;
  testing_support::runToEnd(core().stop());
  installStandinCore();
  for (const char* key : {"selected_node", "clash_mode", "cached_node_tags"}) {
    app::Preferences::instance().remove(key);
  }
  signInDemoAccount();
}

void HomeTabFixture::TearDown() {
  if (services_) testing_support::runToEnd(core().stop());
  ScreenHarness::TearDown();
}

HomeScreen& HomeTabFixture::open() {
  showPage(std::make_unique<HomeScreen>(services()));
  // The cards are built in the turn after the tab's showing.
  EXPECT_TRUE(testing_support::pumpUntil([this] { return top<HomeScreen>()->home.layout().has_value(); }));
  return *top<HomeScreen>();
}

bool HomeTabFixture::runUntil(const std::function<bool()>& done) {
  return test_services::runUntil(clock_, done);
}

void HomeTabFixture::runFor(std::chrono::milliseconds span) {
  test_services::runFor(clock_, span);
}

}  // namespace home_test
