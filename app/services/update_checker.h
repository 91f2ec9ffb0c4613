#pragma once
// Fetches the service's update information: from the build's own address
// (`update_url`, possibly encrypted with the API passphrase) or else from the
// panel's client-version endpoint. On this platform the document only shows
// that update information is reachable; no update is offered.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/runtime/task.h"
#include "app/services/http/http_client.h"

namespace app {

// Where the update information comes from, from the build settings.
struct UpdateSource {
  std::string updateUrl;   // "update_url"; empty: ask the panel
  std::string passphrase;  // "api_secret"

  static UpdateSource fromConfig();
};

// The notice a manual check ends with; the settings page shows it as a
// toast while it is still on screen.
struct UpdateNotice {
  enum class Kind { success, info, error };
  Kind kind;
  std::string_view key;  // translation key
};

class UpdateChecker {
 public:
  // The silent check after the subscription was fetched: shows nothing and
  // never throws. The connection engine runs it once per run of the app.
  static Task<void> check(HttpClient panel, std::string token, UpdateSource source = UpdateSource::fromConfig());
  // The check the user asked for; never throws.
  static Task<UpdateNotice> manualCheck(HttpClient panel, UpdateSource source = UpdateSource::fromConfig());

  // The version document (a JSON object), or none.
  static Task<std::optional<nlohmann::json>> _fetchVersionData(HttpClient panel, std::string token,
                                                               UpdateSource source);
  static Task<std::optional<nlohmann::json>> _fetchFromV2board(HttpClient panel, std::string token);
  static Task<std::optional<nlohmann::json>> _fetchFromCustomUrl(std::string url,
                                                                 std::string passphrase);
};

}  // namespace app
