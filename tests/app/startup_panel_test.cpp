// The start-up against a real panel on the loopback interface: discovery and
// the sign-in check are the real ones; the stored token decides the screen.
#include <gtest/gtest.h>

#include "app/services/api_discovery.h"
#include "app/services/request.h"
#include "tests/app/startup_harness.h"
#include "tests/support/run_task.h"
#include "tools/demo_panel/demo_panel.h"
#include "tools/demo_panel/seed_data.h"

namespace startup_test {
namespace {

using app::_AppScreenState;
using testing_support::runToEnd;

// Rejected stores a made-up token the panel does not know, whereas Valid stores one obtained from
// a real sign-in.
enum class Token { None, Rejected, Valid };

struct PanelCase {
  const char* name;
  Token token;
  _AppScreenState screen;
};

void PrintTo(const PanelCase& c, std::ostream* out) {
  *out << c.name;
}

class StartupPanelTest : public StartupHarness, public ::testing::WithParamInterface<PanelCase> {
 protected:
  void SetUp() override {
    StartupHarness::SetUp();
    if (IsSkipped()) return;
    panel.start();
    const std::string address = panel.siteAddress();
    steps.discoverApi = [address, &session = services.panel()] {
      app::DiscoverySettings settings;
      settings.fallbackApi = address;
      return app::initApi(session, settings);
    };
    steps.checkLogin = app::BootstrapSteps(services).checkLogin;
  }
  void TearDown() override {
    if (!IsSkipped()) runToEnd(services.panel().clearAuthToken());
    StartupHarness::TearDown();
  }

  std::string signIn() {
    services.panel()._setupApiClient(panel.siteAddress(), app::PanelSettings{});
    const app::HttpResponse answer = runToEnd(services.panel().client().post(
        "passport/auth/login",
        {{"email", demo_panel::kDemoEmail}, {"password", demo_panel::kDemoPassword}}));
    return app::extractData(answer).value().at("auth_data").get<std::string>();
  }

  demo_panel::DemoPanel panel;
};

TEST_P(StartupPanelTest, TheStoredTokenDecidesBetweenSignInAndDashboard) {
  switch (GetParam().token) {
    case Token::None:
      runToEnd(services.panel().clearAuthToken());
      break;
    case Token::Rejected:
      runToEnd(services.panel().saveAuthToken("expired-session"));
      break;
    case Token::Valid:
      runToEnd(services.panel().saveAuthToken(signIn()));
      break;
  }
  panel.clearReceived();
  start();
  waitForBootstrap();
  EXPECT_EQ(state().screen(), GetParam().screen);
  ASSERT_FALSE(panel.received().empty());
  EXPECT_EQ(panel.received().front().path, "guest/comm/config") << "discovery probed the panel";
}

INSTANTIATE_TEST_SUITE_P(Tokens, StartupPanelTest,
                         ::testing::Values(PanelCase{"none", Token::None, _AppScreenState::unauth},
                                           PanelCase{"rejected", Token::Rejected,
                                                     _AppScreenState::unauth},
                                           PanelCase{"valid", Token::Valid, _AppScreenState::auth}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace startup_test
