// The tray as a view of the connection engine and the window: what its icon
// and menu show for each engine state, in the current language, and what
// its items do (through stand-ins for the host's plug-ins).
#include <gtest/gtest.h>

#include <algorithm>

#include "app/platform/localization.h"
#include "app/platform/preferences.h"
#include "app/platform/secret_store.h"
#include "app/services/app_services.h"
#include "app/services/native_plugins.h"
#include "app/services/tray_service.h"
#include "tests/app/fake_plugins.h"
#include "tests/support/connection_controller_peer.h"
#include "tests/support/loop.h"
#include "tests/support/run_task.h"

namespace {

using app::tr;
using embedding::Tray;
using testing_support::runToEnd;

class RecordingTray final : public Tray {
 public:
  void show(const std::string& iconName, const std::string& title, const std::string& tooltip) override {
    shown = true;
    icon = iconName;
    this->tooltip = tooltip;
  }
  void setMenu(std::vector<MenuItem> items, Activated activated) override {
    menu = std::move(items);
    this->activated = std::move(activated);
  }
  void remove() override { shown = false; }

  const MenuItem* item(const std::string& id) const {
    for (const auto& m : menu) {
      if (m.id == id) return &m;
    }
    return nullptr;
  }
  // What the host does when the user picks an item.
  void choose(const std::string& id) { activated(id); }

  bool shown = false;
  std::string icon;
  std::string tooltip;
  std::vector<MenuItem> menu;
  Activated activated;
};

class TrayServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registry_.registerPlugin(embedding::kWindowManagerKey, window_);
    registry_.registerPlugin(embedding::kSystemProxyKey, proxy_);
    registry_.registerPlugin(embedding::kTrayKey, tray_);
    app::NativePlugins::use(registry_);
    window_->visible = true;
    runToEnd(tray().init());
  }
  void TearDown() override {
    runToEnd(tray().shutdown());
    app::NativePlugins::use(embedding::PluginRegistry());
    app::Localization::instance().setLocale(savedLocale_);
  }

  app::TrayService& tray() { return services_.tray(); }
  app::ConnectionControllerTestPeer engine() { return app::ConnectionControllerTestPeer(services_.connection()); }

  startup_test::Journal journal_;
  std::shared_ptr<startup_test::RecordingWindow> window_ =
      std::make_shared<startup_test::RecordingWindow>(journal_);
  std::shared_ptr<startup_test::RecordingProxy> proxy_ =
      std::make_shared<startup_test::RecordingProxy>(journal_);
  std::shared_ptr<RecordingTray> tray_ = std::make_shared<RecordingTray>();
  embedding::PluginRegistry registry_;
  app::AppServices services_{app::Preferences::instance(), app::SecretStore::instance()};
  app::Locale savedLocale_ = app::Localization::instance().locale();
};

TEST_F(TrayServiceTest, IconAndMenuFollowTheEngine) {
  struct Row {
    const char* what;
    bool coreRunning;
    bool systemProxy;
    const char* icon;
    const char* tooltipKey;
  };
  for (const Row& row : {Row{"no core", false, false, app::kTrayIdleIcon, "tray.not_routed"},
                         Row{"core running", true, false, app::kTrayIdleIcon, "tray.not_routed"},
                         Row{"proxy on", true, true, app::kTrayRoutedIcon, "tray.routed"}}) {
    engine().coreRunning() = row.coreRunning;
    engine().systemProxy() = row.systemProxy;
    engine().announce();
    ASSERT_TRUE(tray_->shown) << row.what;
    EXPECT_EQ(tray_->icon, row.icon) << row.what;
    EXPECT_EQ(tray_->tooltip, tr(row.tooltipKey)) << row.what;
    const auto* proxy = tray_->item(app::kTrayProxyItem);
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->label, tr("home.system_proxy"));
    EXPECT_EQ(proxy->enabled, row.coreRunning) << row.what << ": greyed out without a core";
    EXPECT_EQ(proxy->checked, std::optional<bool>(row.systemProxy)) << row.what;
  }
  ASSERT_EQ(tray_->menu.size(), 4u);
  EXPECT_TRUE(tray_->menu[2].id.empty()) << "a separator before quit";
  EXPECT_EQ(tray_->menu[3].label, tr("tray.quit"));
}

TEST_F(TrayServiceTest, TheProxyItemSwitchesThroughTheEngineOnlyWhileTheCoreRuns) {
  tray_->choose(app::kTrayProxyItem);
  testing_support::pumpFor(std::chrono::milliseconds(50));
  EXPECT_FALSE(services_.connection().systemProxy());
  EXPECT_FALSE(std::any_of(journal_.begin(), journal_.end(), [](const std::string& c) {
    return c.starts_with("setProxy") || c == "clearProxy";
  })) << "the desktop proxy was touched without a core";

  engine().coreRunning() = true;
  engine().announce();
  tray_->choose(app::kTrayProxyItem);
  ASSERT_TRUE(testing_support::pumpUntil([&] { return services_.connection().systemProxy(); }));
  EXPECT_TRUE(std::any_of(journal_.begin(), journal_.end(),
                          [](const std::string& c) { return c.starts_with("setProxy 127.0.0.1:"); }));
  EXPECT_EQ(tray_->icon, app::kTrayRoutedIcon);
  EXPECT_EQ(tray_->item(app::kTrayProxyItem)->checked, std::optional<bool>(true));

  tray_->choose(app::kTrayProxyItem);
  ASSERT_TRUE(testing_support::pumpUntil([&] { return !services_.connection().systemProxy(); }));
  EXPECT_EQ(journal_.back(), "clearProxy");
  EXPECT_EQ(tray_->icon, app::kTrayIdleIcon);
}

TEST_F(TrayServiceTest, TheWindowItemHidesLikeTheCloseButtonAndBringsTheWindowBack) {
  EXPECT_EQ(tray_->item(app::kTrayWindowItem)->label, tr("tray.hide_window"));
  journal_.clear();
  tray_->choose(app::kTrayWindowItem);
  EXPECT_EQ(journal_, (startup_test::Journal{"hide", "setSkipTaskbar on"}));
  runToEnd(tray().refresh());
  EXPECT_EQ(tray_->item(app::kTrayWindowItem)->label, tr("tray.show_window"));

  journal_.clear();
  tray_->choose(app::kTrayWindowItem);
  EXPECT_EQ(journal_, (startup_test::Journal{"setSkipTaskbar off", "show", "focus"}));
  // A click on the icon itself only ever shows it.
  journal_.clear();
  tray_->choose(Tray::kActivate);
  EXPECT_EQ(journal_, (startup_test::Journal{"setSkipTaskbar off", "show", "focus"}));
}

TEST_F(TrayServiceTest, RefreshTakesTheNewLanguageAndShutdownRemovesTheIcon) {
  for (const char* locale : {"en", "ja", "zh-CN"}) {
    ASSERT_TRUE(app::Localization::instance().setLocale(*app::Locale::parse(locale)));
    runToEnd(tray().refresh());
    EXPECT_EQ(tray_->item(app::kTrayQuitItem)->label, tr("tray.quit")) << locale;
    EXPECT_EQ(tray_->item(app::kTrayProxyItem)->label, tr("home.system_proxy")) << locale;
  }
  ASSERT_TRUE(app::Localization::instance().setLocale(*app::Locale::parse("en")));
  runToEnd(tray().refresh());
  EXPECT_EQ(tray_->item(app::kTrayQuitItem)->label, "Quit");

  runToEnd(tray().shutdown());
  EXPECT_FALSE(tray_->shown);
  engine().coreRunning() = true;
  engine().announce();
  EXPECT_FALSE(tray_->shown) << "the engine brought back a removed icon";
}

}  // namespace
