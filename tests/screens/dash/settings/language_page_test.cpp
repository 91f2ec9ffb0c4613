// The language page from the dashboard's settings tab: a new language
// re-translates every screen at once, the tab bar and the home cards too,
// and is the language of the next start; the current one only closes the
// page.
#include "app/screens/dash/settings/language_page.h"

#include <gtest/gtest.h>

#include "app/platform/assets.h"
#include "app/platform/localization.h"
#include "app/platform/preferences.h"
#include "app/screens/dash/dashboard_screen.h"
#include "tests/screens/screen_harness.h"
#include "tests/support/loop.h"

namespace screen_test {
namespace {

using namespace std::chrono_literals;
using app::Locale;
using app::Localization;
using app::tr;
using testing_support::pumpFor;
using testing_support::pumpUntil;

class LanguageSwitchTest : public ScreenHarness {
 protected:
  void SetUp() override {
    ScreenHarness::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    original_ = Localization::instance().locale();
    removeDemoPlan();
    signInDemoAccount();
    showPage(std::make_unique<app::DashboardScreen>(services()));
    dashboard_ = top<app::DashboardScreen>();
    ASSERT_TRUE(pumpUntil([&] { return services().connection().subscription().has_value(); }));
  }
  void TearDown() override {
    Localization::instance().setLocale(original_);
    ScreenHarness::TearDown();
  }
  bool shows(const std::string& text) {
    const auto texts = shownTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  void openLanguagePage() {
    clickNamed(tr("tab.settings"));
    Gtk::Widget& row = named(tr("settings.language"));
    auto& list = dashboard_->settingsPage().list();
    int x = 0, y = 0;
    ASSERT_TRUE(row.translate_coordinates(list.content(), 0, 0, x, y));
    list.get_vadjustment()->set_value(y - 200);
    pumpFor(100ms);
    click(row);
    ASSERT_TRUE(pumpUntil([&] { return top<app::LanguagePage>() != nullptr; }));
    settle();
  }

  Locale original_;
  app::DashboardScreen* dashboard_ = nullptr;
};

TEST_F(LanguageSwitchTest, ANewLanguageReachesEveryScreenAtOnceAndTheNextStart) {
  const Locale target = original_ == Locale{"en", ""} ? Locale{"ja", ""} : Locale{"en", ""};
  const std::string before = tr("tab.home");
  openLanguagePage();
  clickNamed(app::localeName(target));
  ASSERT_TRUE(pumpUntil([&] { return top<app::DashboardScreen>() == dashboard_; })) << "the page stayed";
  settle();
  EXPECT_EQ(Localization::instance().locale(), target);
  ASSERT_NE(tr("tab.home"), before);
  for (const char* key : {"tab.home", "tab.purchase", "tab.settings", "settings.title", "settings.language"}) {
    EXPECT_TRUE(shows(tr(key))) << key;
  }
  EXPECT_TRUE(shows(app::localeName(target)));
  clickNamed(tr("tab.home"));
  pumpFor(100ms);
  EXPECT_TRUE(shows(tr("home.no_subscription")));

  // What the next start of the program reads.
  Localization restarted(app::Preferences::instance(), app::Assets::bundle());
  EXPECT_EQ(restarted.locale(), target);
}

TEST_F(LanguageSwitchTest, TheCurrentLanguageOnlyClosesThePage) {
  openLanguagePage();
  int changes = 0;
  sigc::connection counting = Localization::instance().signal_changed().connect([&] { ++changes; });
  clickNamed(app::localeName(original_));
  ASSERT_TRUE(pumpUntil([&] { return top<app::DashboardScreen>() == dashboard_; })) << "the page stayed";
  counting.disconnect();
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(Localization::instance().locale(), original_);
}

}  // namespace
}  // namespace screen_test
