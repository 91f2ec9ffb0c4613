#include "app/screens/dash/settings/settings_rows.h"

#include "app/config/config.h"
#include "app/screens/dash/settings/chat/crisp_helper.h"

namespace app {

namespace {
bool flag(const char* key) {
  return config(key).value_or("false") == "true";
}
}  // namespace

SettingsRows SettingsRows::fromConfig() {
  SettingsRows rows;
  rows.backendType = config("backend_type").value_or("");
  rows.trafficLog = flag("show_traffic_log");
  rows.tickets = flag("show_ticket");
  rows.liveChat = CrispHelper::isEnabled();
  rows.debugLog = flag("show_debug_log");
  rows.websiteUrl = config("website_url").value_or("");
  return rows;
}

}  // namespace app
