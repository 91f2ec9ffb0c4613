#pragma once
// Which optional rows the settings tab has, from the build settings: the
// panel kind decides the account rows, flags add the traffic log, tickets
// and the debug log, a live-chat id adds the support row.
#include <string>

namespace app {

struct SettingsRows {
  std::string backendType;  // "backend_type"
  bool trafficLog = false;  // "show_traffic_log"
  bool tickets = false;     // "show_ticket"
  bool liveChat = false;    // a "crisp_id" is set
  bool debugLog = false;    // "show_debug_log"
  std::string websiteUrl;   // "website_url"; empty: the panel's quick-login address

  static SettingsRows fromConfig();

  // XiaoV2Board alone tops up the balance and renews plans automatically.
  bool deposit() const { return backendType == "XiaoV2Board"; }
  bool autoRenewal() const { return backendType == "XiaoV2Board"; }
  bool redeem() const { return backendType == "XiaoV2Board" || backendType == "XBoard"; }
};

}  // namespace app
