#pragma once
// The dashboard's settings tab: the account (e-mail, balance, auto-renewal
// and the account pages), the appearance (theme, language), the proxy mode,
// the "more" entries (website, live chat, update check, debug log), the
// sign-out and the version line, whose tenth tap unlocks the debug log.
// Pulling the list reloads the account and the proxy mode.
//
// The state lives as long as the dashboard; the rows are built again when
// the language changes or the debug log is unlocked.
#include <gtkmm.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/components/kit/pull_to_refresh_list.h"
#include "app/runtime/lifetime.h"
#include "app/runtime/task.h"
#include "app/screens/dash/settings/settings_rows.h"

namespace app {

class AppServices;
class AutoRenewalSwitch;
class ModePicker;
class SettingsActionTile;
class SettingsInfoTile;

// "¥12.34" for 1234 fen; "—" for none.
std::string balanceText(std::optional<std::int64_t> fen);

class SettingsPage : public Gtk::Box {
 public:
  static constexpr int kTapsToUnlock = 10;

  explicit SettingsPage(AppServices& services, SettingsRows rows = SettingsRows::fromConfig());
  ~SettingsPage() override;

  // "user/info": e-mail, balance, auto-renewal; true when it answered.
  Task<bool> _loadUserInfo();
  // The mode and the modes on offer: the running core's, else the stored one.
  Task<void> _loadClashMode();
  Task<void> _setClashMode(std::string mode);
  Task<void> _setAutoRenewal(bool on);
  // Asks, then signs out and shows the sign-in screen alone.
  Task<void> _confirmLogout();
  Task<void> _handleLogout();
  void onVersionTap();

  bool loading() const { return loading_; }
  const std::optional<std::string>& email() const { return email_; }
  const std::optional<std::int64_t>& balance() const { return balance_; }
  const std::optional<bool>& autoRenewal() const { return autoRenewal_; }
  const std::optional<std::string>& mode() const { return mode_; }
  const std::vector<std::string>& modeList() const { return modeList_; }
  bool modeBusy() const { return modeBusy_; }
  bool debugLogUnlocked() const { return debugLogUnlocked_; }
  ModePicker* modePicker() { return modePicker_; }
  ModePicker* themePicker() { return themePicker_; }
  AutoRenewalSwitch* renewalSwitch() { return renewal_; }
  PullToRefreshList& list() { return list_; }

 private:
  void rebuild();
  Gtk::Widget* section(const char* labelKey, const std::vector<Gtk::Widget*>& rows);
  Gtk::Widget* accountRows();
  Gtk::Widget* appearanceRows();
  Gtk::Widget* proxyRows();
  Gtk::Widget* moreRows();
  Gtk::Widget* logoutCard();
  void showAccount();
  void showMode();
  void showTheme();
  void showBusyRow();
  void showVersion();
  Task<bool> reload();
  Task<void> _openWebsite();
  Task<void> checkUpdate();
  Task<void> openSupport();
  void openLogPage();
  void openTrafficLog();
  void openLanguagePage();

  AppServices& services_;
  SettingsRows rows_;

  std::optional<std::string> email_;
  std::optional<std::int64_t> balance_;
  std::optional<bool> autoRenewal_;
  bool autoRenewalBusy_ = false;
  bool loading_ = true;
  std::optional<std::string> busyRow_;  // "website" or "update"
  std::optional<std::string> mode_;
  std::vector<std::string> modeList_;
  bool modeBusy_ = false;
  std::string version_, platform_;
  int versionTaps_ = 0;
  bool debugLogUnlocked_ = false;

  PullToRefreshList list_;
  // The rows that change with the state, in the current build of the list.
  SettingsInfoTile* emailTile_ = nullptr;
  SettingsInfoTile* balanceTile_ = nullptr;
  Gtk::Label* reloadHint_ = nullptr;
  AutoRenewalSwitch* renewal_ = nullptr;
  ModePicker* modePicker_ = nullptr;
  ModePicker* themePicker_ = nullptr;
  SettingsActionTile* websiteRow_ = nullptr;
  SettingsActionTile* updateRow_ = nullptr;
  Gtk::Label* versionLine_ = nullptr;
  Lifetime lifetime_;
};

}  // namespace app
