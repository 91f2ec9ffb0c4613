// The settings tab's proxy mode: read from the running core (or the stored
// choice while it is stopped) and switched through the connection engine.
#include "app/components/mode_picker.h"
#include "app/models/json_read.h"
#include "app/platform/preferences.h"
#include "app/screens/dash/settings/settings_page.h"
#include "app/services/app_services.h"
#include "app/services/log/app_logger.h"

namespace app {

namespace {
const std::vector<std::string> kDefaultModes = {"rule", "global"};
}  // namespace

Task<void> SettingsPage::_loadClashMode() {
  const auto alive = lifetime_.guard();
  const std::optional<std::string> stored = services_.preferences().getString(kClashModeKey);
  if (services_.core().isRunning()) {
    try {
      Task<std::optional<nlohmann::json>> fetching = services_.core().clashApi().fetchClashConfig();
      const std::optional<nlohmann::json> configuration = co_await fetching;
      if (!alive) co_return;
      if (configuration && configuration->is_object()) {
        const auto mode = configuration->find("mode");
        mode_ = mode != configuration->end() && mode->is_string()
                    ? std::optional<std::string>(mode->get<std::string>())
                    : std::nullopt;
        modeList_.clear();
        const auto list = configuration->find("mode-list");
        if (list != configuration->end() && list->is_array()) {
          for (const nlohmann::json& item : *list) modeList_.push_back(textOf(item));
        } else {
          modeList_ = kDefaultModes;
        }
        showMode();
        co_return;
      }
    } catch (const std::exception& e) {
      appLogger.debug(std::string("[Settings] core mode unreadable: ") + e.what());
      if (!alive) co_return;
    }
  }
  mode_ = stored.value_or("rule");
  modeList_ = kDefaultModes;
  showMode();
}

Task<void> SettingsPage::_setClashMode(std::string mode) {
  if (modeBusy_ || mode_ == mode) co_return;
  const auto alive = lifetime_.guard();
  const std::optional<std::string> previous = mode_;
  mode_ = mode;
  modeBusy_ = true;
  showMode();
  try {
    // Sent to the core when it runs; kept for the next start either way.
    Task<void> switching = services_.connection().setMode(mode);
    co_await switching;
    if (!alive) co_return;
  } catch (const std::exception& e) {
    appLogger.warning(std::string("[Settings] mode change failed: ") + e.what());
    if (!alive) co_return;
    mode_ = previous;
  }
  modeBusy_ = false;
  showMode();
}

}  // namespace app
