// The settings tab's "more" entries, the pages it opens itself and the
// version line with its hidden unlock.
#include "app/components/shell/app_toast.h"
#include "app/components/shell/navigator.h"
#include "app/components/shell/shell.h"
#include "app/models/subscribe_data.h"
#include "app/platform/localization.h"
#include "app/screens/dash/purchase/open_url.h"
#include "app/screens/dash/settings/language_page.h"
#include "app/screens/dash/settings/logs/log_page.h"
#include "app/screens/dash/settings/logs/traffic_log_page.h"
#include "app/screens/dash/settings/settings_destinations.h"
#include "app/screens/dash/settings/settings_page.h"
#include "app/services/app_services.h"
#include "app/services/log/app_logger.h"
#include "app/services/update_checker.h"

namespace app {

Task<bool> SettingsPage::reload() {
  const auto alive = lifetime_.guard();
  Task<bool> account = _loadUserInfo();
  Task<void> mode = _loadClashMode();
  const bool loaded = co_await account;
  co_await mode;
  co_return alive && loaded;
}

Task<void> SettingsPage::_openWebsite() {
  if (busyRow_ == "website") co_return;
  if (!rows_.websiteUrl.empty()) {
    try {
      _openUrl(rows_.websiteUrl);
    } catch (const std::exception& e) {
      AppToast::error(*this, extractErrorMessage(e, "settings.open_failed"));
    }
    co_return;
  }
  const auto alive = lifetime_.guard();
  busyRow_ = "website";
  showBusyRow();
  try {
    Task<HttpResponse> asking =
        services_.panel().client().send(HttpRequest{.method = "POST", .url = "passport/auth/getQuickLoginUrl"});
    const HttpResponse response = co_await asking;
    if (!alive) co_return;
    const std::optional<nlohmann::json> data = extractData(response);
    if (data && data->is_string() && !data->get<std::string>().empty()) _openUrl(data->get<std::string>());
  } catch (const std::exception& e) {
    appLogger.debug(std::string("Failed to fetch website URL: ") + e.what());
    if (!alive) co_return;
    AppToast::error(*this, extractErrorMessage(e, "settings.open_failed"));
  }
  busyRow_.reset();
  showBusyRow();
}

Task<void> SettingsPage::checkUpdate() {
  if (busyRow_ == "update") co_return;
  const auto alive = lifetime_.guard();
  busyRow_ = "update";
  showBusyRow();
  Task<UpdateNotice> checking = UpdateChecker::manualCheck(services_.panel().client());
  const UpdateNotice notice = co_await checking;
  if (!alive) co_return;
  const std::string text = tr(notice.key);
  switch (notice.kind) {
    case UpdateNotice::Kind::success: AppToast::success(*this, text); break;
    case UpdateNotice::Kind::info: AppToast::info(*this, text); break;
    case UpdateNotice::Kind::error: AppToast::error(*this, text); break;
  }
  busyRow_.reset();
  showBusyRow();
}

Task<void> SettingsPage::openSupport() {
  const auto alive = lifetime_.guard();
  std::optional<SubscribeData> subscribe;
  try {
    Task<HttpResponse> asking = services_.panel().client().get("user/getSubscribe");
    const HttpResponse response = co_await asking;
    const std::optional<nlohmann::json> data = extractData(response);
    if (data && data->is_object()) subscribe = SubscribeData::fromJson(*data);
  } catch (const std::exception& e) {
    // The chat opens without the subscription.
    appLogger.debug(std::string("[Settings] subscription for the chat failed: ") + e.what());
  }
  if (!alive) co_return;
  SettingsDestinations::openLiveChat(*this, services_, std::move(subscribe));
}

void SettingsPage::onVersionTap() {
  if (debugLogUnlocked_) return;
  if (++versionTaps_ < kTapsToUnlock) return;
  debugLogUnlocked_ = true;
  AppToast::info(*this, tr("settings.debug_log_unlocked"));
  // The debug-log row joins the "more" card.
  rebuild();
}

void SettingsPage::openLogPage() {
  Shell::of(*this).navigator().push(std::make_unique<LogPage>());
}

void SettingsPage::openTrafficLog() {
  Shell::of(*this).navigator().push(std::make_unique<TrafficLogPage>(services_.panel().client()));
}

void SettingsPage::openLanguagePage() {
  Shell::of(*this).navigator().push(std::make_unique<LanguagePage>(services_.tray()));
}

}  // namespace app
