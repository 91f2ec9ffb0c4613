// The settings tab against the demo panel: the account rows and their
// values, which rows each panel kind and build flag brings, the proxy mode
// with the core stopped, the auto-renewal switch, the hidden debug-log
// unlock and the password sheet's checks.
#include "app/screens/dash/settings/settings_page.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/components/mode_picker.h"
#include "app/config/config.h"
#include "app/platform/localization.h"
#include "app/platform/preferences.h"
#include "app/screens/dash/settings/auto_renewal_switch.h"
#include "app/screens/dash/settings/password_sheet.h"
#include "tests/screens/dash/settings/settings_fixture.h"
#include "tests/support/loop.h"
#include "tests/support/widget_tree.h"

namespace settings_test {
namespace {

using namespace std::chrono_literals;
using app::tr;
using nlohmann::json;
using testing_support::pumpFor;
using testing_support::pumpUntil;

class SettingsPageTest : public SettingsFixture {};

struct BalanceCase {
  std::string name;
  json info;  // the "user/info" data
  std::string balance;
  bool hint;  // the reload hint shows
};

class BalanceRowTest : public SettingsFixture, public ::testing::WithParamInterface<BalanceCase> {};

TEST_P(BalanceRowTest, ShowsYuanWithTwoDecimalsOrADash) {
  panel.options().cannedAnswers["user/info"] = {{"data", GetParam().info}};
  open();
  EXPECT_TRUE(shows(GetParam().balance));
  EXPECT_EQ(shows(tr("settings.pull_reload_account")), GetParam().hint);
}

INSTANTIATE_TEST_SUITE_P(
    Balances, BalanceRowTest,
    ::testing::Values(BalanceCase{"Fen", {{"email", "a@b.c"}, {"balance", 1234}}, "¥12.34", false},
                      BalanceCase{"Zero", {{"email", "a@b.c"}, {"balance", 0}}, "¥0.00", false},
                      BalanceCase{"Fraction", {{"email", "a@b.c"}, {"balance", 1234.9}}, "¥12.34", false},
                      BalanceCase{"Missing", {{"email", "a@b.c"}}, "—", true}),
    [](const auto& info) { return info.param.name; });

TEST_F(SettingsPageTest, AFailedAccountLoadShowsDashesAndTheReloadHint) {
  panel.options().faults["user/info"] = demo_panel::Fault{.status = 500, .message = "boom"};
  open();
  EXPECT_FALSE(page().email().has_value());
  EXPECT_TRUE(shows("—"));
  EXPECT_TRUE(shows(tr("settings.pull_reload_account")));
  // Pulling again after the panel recovered fills the rows in.
  panel.options().faults.clear();
  page().list().refresh();
  ASSERT_TRUE(pumpUntil([&] { return page().email().has_value(); }));
  pumpFor(50ms);
  EXPECT_FALSE(shows(tr("settings.pull_reload_account")));
}

struct RowsCase {
  std::string name;
  std::string backend;
  bool trafficLog, tickets, debugLog;
  bool deposit, redeem, renewal;
};

class RowsTest : public SettingsFixture, public ::testing::WithParamInterface<RowsCase> {};

TEST_P(RowsTest, FollowThePanelKindAndTheBuildFlags) {
  const RowsCase& c = GetParam();
  app::SettingsRows rows = demoRows();
  rows.backendType = c.backend;
  rows.trafficLog = c.trafficLog;
  rows.tickets = c.tickets;
  rows.debugLog = c.debugLog;
  open(rows);
  EXPECT_EQ(showsNamed(tr("deposit.action")), c.deposit);
  EXPECT_EQ(showsNamed(tr("redeem.title")), c.redeem);
  EXPECT_EQ(showsNamed(tr("settings.auto_renewal")), c.renewal);
  EXPECT_EQ(showsNamed(tr("settings.traffic_log")), c.trafficLog);
  EXPECT_EQ(showsNamed(tr("settings.my_tickets")), c.tickets);
  EXPECT_EQ(showsNamed(tr("settings.debug_log")), c.debugLog);
  // No live-chat id in these rows.
  EXPECT_FALSE(showsNamed(tr("settings.support")));
  for (const char* always : {"settings.my_orders", "settings.invite", "settings.change_password",
                             "settings.language", "settings.advanced", "settings.official_website",
                             "settings.check_update", "auth.logout"}) {
    EXPECT_TRUE(showsNamed(tr(always))) << always;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Builds, RowsTest,
    ::testing::Values(RowsCase{"XiaoV2Board", "XiaoV2Board", true, true, false, true, true, true},
                      RowsCase{"XBoard", "XBoard", false, true, true, false, true, false},
                      RowsCase{"V2Board", "V2Board", true, false, false, false, false, false}),
    [](const auto& info) { return info.param.name; });

TEST_F(SettingsPageTest, ALiveChatIdAddsTheSupportRow) {
  app::SettingsRows rows = demoRows();
  rows.liveChat = true;
  open(rows);
  EXPECT_TRUE(showsNamed(tr("settings.support")));
}

TEST_F(SettingsPageTest, WithTheCoreStoppedAModeChoiceIsOnlyStored) {
  open();
  ASSERT_TRUE(pumpUntil([&] { return page().mode().has_value(); }));
  ASSERT_FALSE(services().core().isRunning());
  EXPECT_EQ(page().mode(), "rule");
  // The mode already shown: nothing happens, nothing is stored.
  tapNamed(tr("settings.rule_mode"));
  pumpFor(100ms);
  EXPECT_FALSE(app::Preferences::instance().getString("clash_mode").has_value());
  // Another one: shown and kept for the next start.
  tapNamed(tr("settings.global_mode"));
  ASSERT_TRUE(pumpUntil([&] { return !page().modeBusy(); }));
  EXPECT_EQ(page().mode(), "global");
  EXPECT_EQ(app::Preferences::instance().getString("clash_mode"), "global");
  EXPECT_EQ(page().modePicker()->selected(), 1);
  // A new page state reads the stored choice.
  open();
  ASSERT_TRUE(pumpUntil([&] { return page().mode() == "global"; }));
}

TEST_F(SettingsPageTest, TheAutoRenewalSwitchSendsTheNewValueAndReloads) {
  open();
  ASSERT_EQ(page().autoRenewal(), false);
  tap(page().renewalSwitch()->target());
  ASSERT_TRUE(pumpUntil([&] { return page().autoRenewal() == true && !page().renewalSwitch()->busy(); }));
  EXPECT_EQ(json::parse(lastBodyTo("user/update"), nullptr, false), json({{"auto_renewal", 1}}));
  EXPECT_TRUE(panel.demoAccount().autoRenewal);

  panel.options().faults["user/update"] = demo_panel::Fault{.status = 400, .message = "续费失败"};
  tap(page().renewalSwitch()->target());
  ASSERT_TRUE(pumpUntil([&] { return toastShows("续费失败"); }));
  ASSERT_TRUE(pumpUntil([&] { return !page().renewalSwitch()->busy(); }));
  EXPECT_EQ(page().autoRenewal(), true);
}

TEST_F(SettingsPageTest, TheTenthTapOnTheVersionUnlocksTheDebugLogOnce) {
  open();
  Gtk::Widget& version = named("linux · v" + app::appVersion());
  for (int taps = 1; taps < app::SettingsPage::kTapsToUnlock; ++taps) tap(version);
  pumpFor(100ms);
  EXPECT_FALSE(page().debugLogUnlocked());
  EXPECT_FALSE(showsNamed(tr("settings.debug_log")));
  EXPECT_EQ(toastCount(), 0u);

  tap(version);
  ASSERT_TRUE(pumpUntil([&] { return toastShows(tr("settings.debug_log_unlocked")); }));
  EXPECT_TRUE(showsNamed(tr("settings.debug_log")));
  // Once unlocked, taps do nothing more.
  tap(named("linux · v" + app::appVersion()));
  tap(named("linux · v" + app::appVersion()));
  pumpFor(100ms);
  EXPECT_EQ(toastCount(), 1u);
}

struct PasswordCase {
  std::string name;
  std::string oldPassword, newPassword, confirmation;
  std::optional<demo_panel::Fault> fault;
  std::string toast;    // the toast's text (a key, or the panel's message)
  bool sent;            // "user/changePassword" was asked
  std::string sentNew;  // the new password it carried
};

class PasswordSheetTest : public SettingsFixture, public ::testing::WithParamInterface<PasswordCase> {
 protected:
  app::PasswordSheet* openSheet() {
    const auto found = testing_support::findWidgets(
        shell().view(), [](Gtk::Widget& w) { return dynamic_cast<app::PasswordSheet*>(&w) != nullptr; });
    return found.empty() ? nullptr : static_cast<app::PasswordSheet*>(found.front());
  }
};

TEST_P(PasswordSheetTest, ChecksTheTrimmedTextsBeforeAsking) {
  const PasswordCase& c = GetParam();
  if (c.fault) panel.options().faults["user/changePassword"] = *c.fault;
  open();
  tapNamed(tr("settings.change_password"));
  advance(400ms);  // the sheet slides in
  app::PasswordSheet* sheet = nullptr;
  ASSERT_TRUE(pumpUntil([&] { return (sheet = openSheet()) != nullptr; })) << "no password sheet";
  const std::string texts[] = {c.oldPassword, c.newPassword, c.confirmation};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(sheet->field(i).text(), "") << "a new sheet starts empty";
    EXPECT_TRUE(sheet->field(i).obscured());
    sheet->field(i).setText(texts[i]);
  }
  sheet->button().clicked();
  const std::string toast = c.toast.find('.') != std::string::npos ? tr(c.toast) : c.toast;
  ASSERT_TRUE(pumpUntil([&] { return toastShows(toast); })) << "no toast " << toast;
  EXPECT_EQ(requestsTo("user/changePassword"), c.sent ? 1 : 0);
  if (c.sent) {
    const json body = json::parse(lastBodyTo("user/changePassword"), nullptr, false);
    EXPECT_EQ(body.value("new_password", ""), c.sentNew);
    EXPECT_EQ(body.value("old_password", ""), "demo123456");
  }
  const bool succeeded = c.toast == "settings.password_changed";
  advance(400ms);
  ASSERT_TRUE(pumpUntil([&] { return sheetShowing() != succeeded; }));
  if (!succeeded) {
    // Still open and ready for another try.
    ASSERT_EQ(openSheet(), sheet);
    EXPECT_EQ(sheet->button().text(), tr("settings.confirm_change"));
    EXPECT_TRUE(sheet->button().get_sensitive());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, PasswordSheetTest,
    ::testing::Values(
        PasswordCase{"Changed", "demo123456", "  newpass99 ", "newpass99", {}, "settings.password_changed", true,
                     "newpass99"},
        PasswordCase{"OldEmpty", "   ", "newpass99", "newpass99", {}, "settings.fill_password", false, ""},
        PasswordCase{"NewEmpty", "demo123456", "", "", {}, "settings.fill_password", false, ""},
        PasswordCase{"Mismatch", "demo123456", "newpass99", "newpass98", {}, "settings.password_mismatch",
                     false, ""},
        PasswordCase{"PanelRefuses", "demo123456", "newpass99", "newpass99",
                     demo_panel::Fault{.status = 400, .message = "旧密码有误"}, "旧密码有误", true, "newpass99"}),
    [](const auto& info) { return info.param.name; });

TEST(PasswordProblem, ComparesTheTrimmedTexts) {
  EXPECT_EQ(app::passwordProblem("old", " new ", "new"), std::nullopt);
  EXPECT_EQ(app::passwordProblem("old", "new", "New"), "settings.password_mismatch");
  EXPECT_EQ(app::passwordProblem("\u3000", "new", "new"), "settings.fill_password");
}

}  // namespace
}  // namespace settings_test
