// The settings tab's account work: the account load, the auto-renewal
// switch and the sign-out.
#include "app/screens/dash/settings/chat/crisp_helper.h"
#include "app/components/shell/app_toast.h"
#include "app/components/shell/navigator.h"
#include "app/components/shell/shell.h"
#include "app/models/json_read.h"
#include "app/platform/localization.h"
#include "app/screens/auth/login_screen.h"
#include "app/screens/dash/settings/logout_sheet.h"
#include "app/screens/dash/settings/settings_page.h"
#include "app/services/app_services.h"
#include "app/services/log/app_logger.h"

namespace app {

Task<bool> SettingsPage::_loadUserInfo() {
  const auto alive = lifetime_.guard();
  bool loaded = false;
  try {
    Task<HttpResponse> asking = services_.panel().client().get("user/info");
    const HttpResponse response = co_await asking;
    if (!alive) co_return false;
    const std::optional<nlohmann::json> data = extractData(response);
    if (data && data->is_object()) {
      const auto email = data->find("email");
      email_ = email != data->end() && email->is_string() && !email->get<std::string>().empty()
                   ? std::optional<std::string>(email->get<std::string>())
                   : std::nullopt;
      balance_ = _asInt(*data, "balance");
      autoRenewal_ = _asInt(*data, "auto_renewal") == 1;
      loaded = true;
    }
  } catch (const std::exception& e) {
    appLogger.debug(std::string("[Settings] user info failed: ") + e.what());
    if (!alive) co_return false;
  }
  // A failure keeps what was shown; the reload hint covers what is missing.
  loading_ = false;
  showAccount();
  co_return loaded;
}

Task<void> SettingsPage::_setAutoRenewal(bool on) {
  if (autoRenewalBusy_) co_return;
  const auto alive = lifetime_.guard();
  autoRenewalBusy_ = true;
  showAccount();
  try {
    Task<HttpResponse> sending = services_.panel().client().post("user/update", {{"auto_renewal", on ? 1 : 0}});
    co_await sending;
    if (!alive) co_return;
    Task<bool> reloading = _loadUserInfo();
    co_await reloading;
    if (!alive) co_return;
  } catch (const std::exception& e) {
    if (!alive) co_return;
    AppToast::error(*this, extractErrorMessage(e, "common.submit_failed"));
  }
  autoRenewalBusy_ = false;
  showAccount();
}

Task<void> SettingsPage::_confirmLogout() {
  const auto alive = lifetime_.guard();
  Task<bool> asking = app::_confirmLogout(*this);
  const bool confirmed = co_await asking;
  if (!alive || !confirmed) co_return;
  Task<void> leaving = _handleLogout();
  co_await leaving;
}

Task<void> SettingsPage::_handleLogout() {
  const auto alive = lifetime_.guard();
  appLogger.info("[Auth] signing out");
  // Proxy and core each get their turn whatever the other's outcome: a
  // failed proxy clear must not leave the core running with the nodes.
  Task<void> disconnecting = services_.connection().signOut();
  co_await disconnecting;
  try {
    // The next account must not see this one's support conversation.
    Task<void> forgettingChat = CrispHelper::reset();
    co_await forgettingChat;
  } catch (const std::exception& e) {
    appLogger.warning(std::string("[Auth] clearing the live chat failed: ") + e.what());
  }
  try {
    Task<void> forgetting = services_.panel().logout();
    co_await forgetting;
  } catch (const std::exception& e) {
    appLogger.warning(std::string("[Auth] removing the stored token failed: ") + e.what());
  }
  if (!alive) co_return;
  Shell::of(*this).navigator().replaceAll(std::make_unique<LoginScreen>(services_));
}

}  // namespace app
