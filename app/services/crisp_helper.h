#pragma once
// Live chat with the service's support staff, when the build configures a
// chat website id ("crisp_id").
#include <optional>
#include <string>

namespace app {

class CrispHelper {
 public:
  // The configured id; none when the setting is absent or empty.
  static std::optional<std::string> websiteId();
  static bool isEnabled() { return websiteId().has_value(); }

  // The chat service's web chat for a website.
  static std::string chatUrl(const std::string& websiteId);
  // Opens the web chat in the desktop's browser (this platform has no
  // embedded web view to show it in); does nothing without a website id.
  static void open();
};

}  // namespace app
