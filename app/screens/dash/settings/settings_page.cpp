#include "app/screens/dash/settings/settings_page.h"

#include "app/components/kit/app_button.h"
#include "app/components/kit/app_card.h"
#include "app/components/kit/icon.h"
#include "app/components/kit/settings_action_tile.h"
#include "app/components/kit/settings_info_tile.h"
#include "app/components/mode_picker.h"
#include "app/components/shell/navigator.h"
#include "app/components/shell/shell.h"
#include "app/config/config.h"
#include "app/platform/localization.h"
#include "app/screens/dash/settings/auto_renewal_switch.h"
#include "app/screens/dash/settings/locale_flag.h"
#include "app/screens/dash/settings/password_sheet.h"
#include "app/screens/dash/settings/settings_destinations.h"
#include "app/screens/dash/tab_bar.h"
#include "app/screens/text_style.h"
#include "app/services/app_services.h"
#include "app/services/theme_prefs.h"

namespace app {

namespace {

constexpr int kSide = 20;

const std::vector<std::string> kThemeChoices = {"system", "light", "dark"};

ModeInfo themeInfo(const std::string& choice) {
  if (choice == "light") return {"light_mode", tr("settings.light")};
  if (choice == "dark") return {"dark_mode", tr("settings.dark")};
  return {"brightness_auto", tr("settings.follow_system")};
}

std::string themeChoice(ThemeMode mode) {
  switch (mode) {
    case ThemeMode::Light: return "light";
    case ThemeMode::Dark: return "dark";
    case ThemeMode::System: break;
  }
  return "system";
}

ThemeMode themeMode(const std::string& choice) {
  if (choice == "light") return ThemeMode::Light;
  if (choice == "dark") return ThemeMode::Dark;
  return ThemeMode::System;
}

Gtk::Widget* divider() {
  auto* line = Gtk::make_managed<Gtk::Box>();
  line->set_size_request(-1, 1);
  line->set_margin_start(48);
  line->get_style_context()->add_class("oc-divider");
  return line;
}

}  // namespace

std::string balanceText(std::optional<std::int64_t> fen) {
  if (!fen) return "—";
  const std::int64_t value = *fen;
  const std::int64_t whole = value / 100, cents = (value < 0 ? -value : value) % 100;
  std::string text = "¥";
  if (value < 0 && whole == 0) text += "-";
  text += std::to_string(whole) + "." + (cents < 10 ? "0" : "") + std::to_string(cents);
  return text;
}

SettingsPage::SettingsPage(AppServices& services, SettingsRows rows)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      services_(services),
      rows_(std::move(rows)),
      list_([this] { return reload(); }) {
  Gtk::Box& content = list_.content();
  content.set_spacing(0);
  content.set_margin_start(kSide);
  content.set_margin_end(kSide);
  content.set_margin_top(8);
  // Room for the floating tab bar, so the version line scrolls out from under it.
  content.set_margin_bottom(TabBar::kClearance);
  pack_start(list_, Gtk::PACK_EXPAND_WIDGET);
  rebuild();
  Localization::instance().signal_changed().connect(sigc::mem_fun(*this, &SettingsPage::rebuild));
  ThemePrefs::themeNotifier().signal_changed().connect(
      sigc::hide(sigc::mem_fun(*this, &SettingsPage::showTheme)));
  show_all_children();

  version_ = appVersion();
  platform_ = "linux";
  showVersion();
  detach(_loadUserInfo());
  detach(_loadClashMode());
}

SettingsPage::~SettingsPage() {
  lifetime_.end();
}

void SettingsPage::rebuild() {
  Gtk::Box& content = list_.content();
  for (Gtk::Widget* child : content.get_children()) content.remove(*child);
  emailTile_ = balanceTile_ = nullptr;
  reloadHint_ = versionLine_ = nullptr;
  renewal_ = nullptr;
  modePicker_ = themePicker_ = nullptr;
  websiteRow_ = updateRow_ = nullptr;

  auto* title = Gtk::make_managed<Gtk::Label>(tr("settings.title"));
  title->set_xalign(0);
  setTextStyle(*title, 28, Pango::WEIGHT_BOLD);
  auto* subtitle = Gtk::make_managed<Gtk::Label>(tr("settings.subtitle"));
  subtitle->set_xalign(0);
  subtitle->set_line_wrap(true);
  subtitle->get_style_context()->add_class("oc-muted");
  setTextStyle(*subtitle, 14);
  subtitle->set_margin_top(4);
  content.pack_start(*title, Gtk::PACK_SHRINK);
  content.pack_start(*subtitle, Gtk::PACK_SHRINK);

  content.pack_start(*accountRows(), Gtk::PACK_SHRINK);
  reloadHint_ = Gtk::make_managed<Gtk::Label>(tr("settings.pull_reload_account"));
  reloadHint_->set_line_wrap(true);
  reloadHint_->set_xalign(0);
  reloadHint_->set_margin_top(8);
  reloadHint_->set_margin_start(4);
  reloadHint_->get_style_context()->add_class("oc-muted");
  setTextStyle(*reloadHint_, 12);
  reloadHint_->set_no_show_all(true);
  content.pack_start(*reloadHint_, Gtk::PACK_SHRINK);
  content.pack_start(*appearanceRows(), Gtk::PACK_SHRINK);
  content.pack_start(*proxyRows(), Gtk::PACK_SHRINK);
  content.pack_start(*moreRows(), Gtk::PACK_SHRINK);
  content.pack_start(*logoutCard(), Gtk::PACK_SHRINK);

  versionLine_ = Gtk::make_managed<Gtk::Label>();
  versionLine_->get_style_context()->add_class("oc-muted");
  setTextStyle(*versionLine_, 12);
  auto* versionTap = Gtk::make_managed<Pressable>(*versionLine_, [this] { onVersionTap(); });
  versionTap->set_halign(Gtk::ALIGN_CENTER);
  versionTap->set_margin_top(16);
  versionTap->set_margin_bottom(8);
  content.pack_start(*versionTap, Gtk::PACK_SHRINK);
  content.show_all();
  // One page holds everything: no "no more" line under the version.
  list_.setHasMore(true);

  showAccount();
  showMode();
  showBusyRow();
  showVersion();
}

Gtk::Widget* SettingsPage::section(const char* labelKey, const std::vector<Gtk::Widget*>& rows) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto* label = Gtk::make_managed<Gtk::Label>(tr(labelKey));
  label->set_xalign(0);
  label->get_style_context()->add_class("oc-muted");
  setTextStyle(*label, 13, Pango::WEIGHT_SEMIBOLD);
  label->set_margin_top(24);
  label->set_margin_bottom(8);
  label->set_margin_start(4);
  box->pack_start(*label, Gtk::PACK_SHRINK);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) column->pack_start(*divider(), Gtk::PACK_SHRINK);
    column->pack_start(*rows[i], Gtk::PACK_SHRINK);
  }
  box->pack_start(*Gtk::make_managed<AppCard>(*column, 0), Gtk::PACK_SHRINK);
  return box;
}

Gtk::Widget* SettingsPage::accountRows() {
  std::vector<Gtk::Widget*> rows;
  emailTile_ = Gtk::make_managed<SettingsInfoTile>("mail_outline", tr("auth.email"), "");
  rows.push_back(emailTile_);
  balanceTile_ = Gtk::make_managed<SettingsInfoTile>("account_balance_wallet", tr("settings.balance"), "");
  if (rows_.deposit()) {
    auto* deposit = Gtk::make_managed<AppButton>(tr("deposit.action"), AppButton::Kind::Outlined);
    deposit->set_valign(Gtk::ALIGN_CENTER);
    deposit->get_accessible()->set_name(tr("deposit.action"));
    deposit->signal_clicked().connect([this] {
      SettingsDestinations::openDeposit(*this, services_, [this, alive = lifetime_.guard()] {
        if (alive) detach(_loadUserInfo());
      });
    });
    balanceTile_->pack_end(*deposit, Gtk::PACK_SHRINK);
  }
  rows.push_back(balanceTile_);
  const auto reloadAfter = [this, alive = lifetime_.guard()] {
    if (alive) detach(_loadUserInfo());
  };
  if (rows_.redeem()) {
    rows.push_back(Gtk::make_managed<SettingsActionTile>("card_giftcard", tr("redeem.title"), [this, reloadAfter] {
      SettingsDestinations::openRedeem(*this, services_, reloadAfter);
    }));
  }
  if (rows_.autoRenewal()) {
    auto* row = Gtk::make_managed<SettingsTileRow>("autorenew", tr("settings.auto_renewal"), true);
    renewal_ = Gtk::make_managed<AutoRenewalSwitch>([this](bool on) { detach(_setAutoRenewal(on)); });
    renewal_->target().setAccessibleName(tr("settings.auto_renewal"));
    row->pack_end(*renewal_, Gtk::PACK_SHRINK);
    rows.push_back(row);
  }
  rows.push_back(Gtk::make_managed<SettingsActionTile>("receipt_long", tr("settings.my_orders"), [this] {
    SettingsDestinations::openOrders(*this, services_);
  }));
  if (rows_.trafficLog) {
    rows.push_back(Gtk::make_managed<SettingsActionTile>("data_usage", tr("settings.traffic_log"),
                                                         [this] { openTrafficLog(); }));
  }
  if (rows_.tickets) {
    rows.push_back(Gtk::make_managed<SettingsActionTile>("support_agent", tr("settings.my_tickets"), [this] {
      SettingsDestinations::openTickets(*this, services_);
    }));
  }
  rows.push_back(Gtk::make_managed<SettingsActionTile>("group_add", tr("settings.invite"), [this] {
    SettingsDestinations::openInvite(*this, services_);
  }));
  rows.push_back(Gtk::make_managed<SettingsActionTile>("lock_outline", tr("settings.change_password"), [this] {
    detach(_showChangePasswordSheet(*this, services_.panel().client()));
  }));
  return section("settings.account_info", rows);
}

Gtk::Widget* SettingsPage::appearanceRows() {
  // The picker gets a line of its own: its three labels need the width.
  auto* theme = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto* themeLabel = Gtk::make_managed<SettingsTileRow>("palette", tr("settings.theme_mode"), true);
  themeLabel->set_margin_bottom(6);
  theme->pack_start(*themeLabel, Gtk::PACK_SHRINK);
  themePicker_ = Gtk::make_managed<ModePicker>(
      themeChoice(ThemePrefs::themeNotifier().get()), kThemeChoices, false,
      [](const std::string& choice) { ThemePrefs::set(themeMode(choice)); }, themeInfo);
  themePicker_->set_halign(Gtk::ALIGN_CENTER);
  themePicker_->set_margin_bottom(13);
  theme->pack_start(*themePicker_, Gtk::PACK_SHRINK);

  const Locale current = Localization::instance().locale();
  auto* language = Gtk::make_managed<SettingsTileRow>("language", tr("settings.language"), true);
  auto* chevron = Gtk::make_managed<Icon>("chevron_right", 20);
  chevron->get_style_context()->add_class("oc-outline-text");
  auto* name = Gtk::make_managed<Gtk::Label>(localeName(current));
  name->get_style_context()->add_class("oc-muted");
  language->pack_end(*chevron, Gtk::PACK_SHRINK);
  language->pack_end(*name, Gtk::PACK_SHRINK);
  language->pack_end(*Gtk::make_managed<LocaleFlag>(current, 20), Gtk::PACK_SHRINK);
  auto* languageTap = Gtk::make_managed<Pressable>(*language, [this] { openLanguagePage(); });
  languageTap->setAccessibleName(tr("settings.language"));
  return section("settings.appearance", {theme, languageTap});
}

Gtk::Widget* SettingsPage::proxyRows() {
  auto* modeRow = Gtk::make_managed<SettingsTileRow>("alt_route", tr("settings.routing_rules"), true);
  modePicker_ = buildModePicker(mode_, modeList_.empty() ? std::vector<std::string>{"rule", "global"} : modeList_,
                                modeBusy_, [this](const std::string& mode) { detach(_setClashMode(mode)); });
  modeRow->pack_end(*modePicker_, Gtk::PACK_SHRINK);
  auto* advanced = Gtk::make_managed<SettingsActionTile>("tune", tr("settings.advanced"), [this] {
    SettingsDestinations::openProxySettings(*this, services_, mode_, [this, alive = lifetime_.guard()] {
      if (alive) detach(_loadClashMode());
    });
  });
  return section("settings.proxy_preference", {modeRow, advanced});
}

Gtk::Widget* SettingsPage::moreRows() {
  std::vector<Gtk::Widget*> rows;
  websiteRow_ = Gtk::make_managed<SettingsActionTile>("public", tr("settings.official_website"),
                                                      [this] { detach(_openWebsite()); });
  rows.push_back(websiteRow_);
  if (rows_.liveChat) {
    rows.push_back(Gtk::make_managed<SettingsActionTile>("chat_bubble_outline", tr("settings.support"),
                                                         [this] { detach(openSupport()); }));
  }
  updateRow_ = Gtk::make_managed<SettingsActionTile>("system_update", tr("settings.check_update"),
                                                     [this] { detach(checkUpdate()); });
  rows.push_back(updateRow_);
  if (rows_.debugLog || debugLogUnlocked_) {
    rows.push_back(Gtk::make_managed<SettingsActionTile>("bug_report", tr("settings.debug_log"),
                                                         [this] { openLogPage(); }));
  }
  return section("settings.more_info", rows);
}

Gtk::Widget* SettingsPage::logoutCard() {
  auto* label = Gtk::make_managed<Gtk::Label>(tr("auth.logout"));
  label->get_style_context()->add_class("oc-error-text");
  setTextStyle(*label, 15, Pango::WEIGHT_SEMIBOLD);
  auto* card = Gtk::make_managed<AppCard>(*label, 14);
  auto* tap = Gtk::make_managed<Pressable>(*card, [this] { detach(_confirmLogout()); });
  tap->setAccessibleName(tr("auth.logout"));
  tap->set_margin_top(24);
  return tap;
}

void SettingsPage::showAccount() {
  if (emailTile_) emailTile_->setValue(loading_ ? tr("common.loading") : email_.value_or("—"));
  if (balanceTile_) balanceTile_->setValue(loading_ ? tr("common.loading") : balanceText(balance_));
  if (reloadHint_) reloadHint_->set_visible(!loading_ && (!email_ || !balance_));
  if (renewal_) renewal_->update(autoRenewal_, autoRenewalBusy_);
  // Set again after each load: a show_all() of the dashboard brings the line back.
  list_.setHasMore(true);
}

void SettingsPage::showMode() {
  if (!modePicker_) return;
  modePicker_->update(mode_, modeList_.empty() ? std::vector<std::string>{"rule", "global"} : modeList_,
                      modeBusy_);
}

void SettingsPage::showTheme() {
  if (themePicker_) themePicker_->update(themeChoice(ThemePrefs::themeNotifier().get()), kThemeChoices, false);
}

void SettingsPage::showBusyRow() {
  if (websiteRow_) websiteRow_->setLoading(busyRow_ == "website");
  if (updateRow_) updateRow_->setLoading(busyRow_ == "update");
}

void SettingsPage::showVersion() {
  if (!versionLine_) return;
  const std::string line = version_.empty() ? "" : platform_ + " · v" + version_;
  versionLine_->set_text(line);
  auto* tap = static_cast<Pressable*>(versionLine_->get_parent());
  tap->setAccessibleName(line);
  tap->set_visible(!version_.empty());
}

}  // namespace app
