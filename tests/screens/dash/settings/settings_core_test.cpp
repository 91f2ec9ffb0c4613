// The settings tab with a running core: the modes the core offers, and the
// sign-out from a connected dashboard, also when the desktop's proxy cannot
// be cleared.
#include <gtest/gtest.h>
#include <glib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/components/mode_picker.h"
#include "app/platform/localization.h"
#include "app/platform/secret_store.h"
#include "app/screens/auth/login_screen.h"
#include "app/screens/dash/dashboard_screen.h"
#include "app/screens/dash/settings/settings_page.h"
#include "app/services/native_plugins.h"
#include "app/services/singbox/singbox_binary.h"
#include "embedding/plugin_registry.h"
#include "tests/screens/dash/home/home_tab_fixture.h"
#include "tests/screens/dash/settings/settings_fixture.h"
#include "tests/support/loop.h"
#include "tests/support/run_task.h"
#include "tests/support/widget_tree.h"

namespace settings_test {
namespace {

using namespace std::chrono_literals;
using app::tr;

// The desktop's proxy as the host's plug-in keeps it; clearing may be made
// to fail, as when no desktop setting can be written.
class DesktopProxy final : public embedding::SystemProxy {
 public:
  void setProxy(const std::string& host, int port, Done done) override {
    calls.push_back("set " + host + ":" + std::to_string(port));
    on = true;
    done(true);
  }
  void clearProxy(Done done) override {
    calls.push_back("clear");
    if (clears) on = false;
    done(clears);
  }
  bool clears = true;
  bool on = false;
  std::vector<std::string> calls;
};

// Processes whose program is the core the app installed.
int coreProcesses() {
  const std::string core = std::filesystem::weakly_canonical(app::SingboxBinary::_binaryPath()).string();
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::error_code error;
    const auto program = std::filesystem::read_symlink(entry.path() / "exe", error);
    if (!error && program.string() == core) ++count;
  }
  return count;
}

class SettingsCoreTest : public home_test::HomeTabFixture {
 protected:
  void SetUp() override {
    HomeTabFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    proxy_ = std::make_shared<DesktopProxy>();
    embedding::PluginRegistry registry;
    registry.registerPlugin(embedding::kSystemProxyKey, proxy_);
    app::NativePlugins::use(registry);
  }
  void TearDown() override {
    HomeTabFixture::TearDown();
    app::NativePlugins::use(embedding::PluginRegistry());
    g_unsetenv("STANDIN_CORE_MODES");
  }

  std::shared_ptr<DesktopProxy> proxy_;
};

TEST_F(SettingsCoreTest, TheModesOfARunningCoreBecomeThePickersSegments) {
  g_setenv("STANDIN_CORE_MODES", "rule,global,direct", TRUE);
  showPage(std::make_unique<SettingsScreen>(services(), demoRows()));
  app::SettingsPage& page = top<SettingsScreen>()->page;
  engine().start();
  ASSERT_TRUE(runUntil([&] { return engine().coreRunning(); })) << "the core never started";
  testing_support::runToEnd(page._loadClashMode());
  EXPECT_EQ(page.modeList(), (std::vector<std::string>{"rule", "global", "direct"}));
  ASSERT_NE(page.modePicker(), nullptr);
  EXPECT_EQ(page.modePicker()->segments().size(), 3u);
}

class SignOutTest : public SettingsCoreTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SignOutTest, LeavesNoCoreNoProxyNoTokenAndNoWayBack) {
  proxy_->clears = GetParam();
  showPage(std::make_unique<app::DashboardScreen>(services()));
  ASSERT_TRUE(runUntil([&] { return engine().coreRunning(); })) << "the core never started";
  testing_support::runToEnd(engine().toggleSystemProxy());
  ASSERT_TRUE(proxy_->on);
  ASSERT_EQ(coreProcesses(), 1);

  clickNamed(tr("tab.settings"));
  {
    // The sign-out card sits at the end of the list.
    auto& list = top<app::DashboardScreen>()->settingsPage().list();
    list.get_vadjustment()->set_value(list.get_vadjustment()->get_upper());
    runFor(200ms);
  }
  clickNamed(tr("auth.logout"));
  Gtk::Widget* button = nullptr;
  ASSERT_TRUE(runUntil([&] {
    const auto found = testing_support::findWidgets(shell().view(), [](Gtk::Widget& w) {
      return w.get_mapped() && dynamic_cast<Gtk::Button*>(&w) &&
             w.get_accessible()->get_name() == tr("settings.confirm_logout");
    });
    button = found.empty() ? nullptr : found.front();
    return button != nullptr;
  }));
  runFor(400ms);  // the sheet slides in
  click(*button);
  ASSERT_TRUE(runUntil([&] { return top<app::LoginScreen>() != nullptr; })) << "no sign-in screen";
  settle();

  EXPECT_EQ(proxy_->calls.back(), "clear");
  EXPECT_FALSE(services().core().isRunning());
  EXPECT_EQ(coreProcesses(), 0);
  EXPECT_FALSE(engine().coreRunning());
  EXPECT_FALSE(engine().systemProxy());
  EXPECT_EQ(testing_support::runToEnd(services().panel().getAuthToken()), std::nullopt);
  EXPECT_EQ(testing_support::runToEnd(app::SecretStore::instance().lookup("auth_token")), std::nullopt);
  // The sign-in screen is alone: neither Escape nor a back arrow returns.
  EXPECT_EQ(shell().navigator().depth(), 1u);
  press(GDK_KEY_Escape);
  runFor(400ms);
  EXPECT_NE(top<app::LoginScreen>(), nullptr);
  // Nothing of the old session restarts the core later.
  runFor(5s);
  EXPECT_EQ(coreProcesses(), 0);
}

INSTANTIATE_TEST_SUITE_P(ProxyClear, SignOutTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "ProxyCleared" : "ProxyClearFails"; });

}  // namespace
}  // namespace settings_test
