#pragma once
// The panel session: the one client every screen talks to the panel
// through, built for the active panel address; the sign-in token it
// carries; and the helpers with which callers read results and error texts.
//
//   Task<HttpResponse> asking = panel.client().get("user/info");
//   const HttpResponse response = co_await asking;
//   std::optional<nlohmann::json> data = extractData(response);
//   ... catch (const std::exception& e) { show(extractErrorMessage(e, "<screen's key>")); }
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/runtime/task.h"
#include "app/services/http/http_client.h"

namespace app {

class AuthTokenStore;

// What the session takes from the build settings.
struct PanelSettings {
  std::string apiPrefix = "api/v1/";  // "api_prefix" as configured
  std::string apiSecret;              // "api_secret"
  bool apiEncrypt = false;            // "api_encrypt" is the text "true"

  static PanelSettings fromConfig();
  // Bodies travel encrypted only with a passphrase to encrypt them with.
  bool encryptionActive() const { return apiEncrypt && !apiSecret.empty(); }
};

// The API prefix as requests use it: `configured` ("api_prefix") without its
// leading and trailing runs of "/", followed by one "/"; "" when nothing is
// left.
std::string _apiPrefix(std::string_view configured);

// "<ua>/v<version> linux <kernel version>", built once per process.
std::string buildUserAgent();
// The kernel's version number ("6.8.0"), or its whole description when it
// holds none.
std::string _getOsVersion();
// The first "x.y" or "x.y.z" in `description`; the whole text without one.
std::string osVersionFrom(std::string_view description);

// The session with the active panel; one for the app, owned by its services.
class PanelSession {
 public:
  // Requests carry the token `tokens` holds.
  explicit PanelSession(AuthTokenStore& tokens) : tokens_(tokens) {}
  // Cancels what is still on the way: its answers would reach nobody.
  ~PanelSession();
  PanelSession(const PanelSession&) = delete;
  PanelSession& operator=(const PanelSession&) = delete;

  // Builds the client for a panel address (no trailing "/"), replacing the
  // earlier one; requests already sent through that one are not affected.
  void _setupApiClient(const std::string& url, const PanelSettings& settings = PanelSettings::fromConfig());
  // The client of the active panel (copies share it). Throws
  // std::runtime_error before the first activation, which callers treat
  // like a failed request.
  HttpClient client() const;

  AuthTokenStore& tokens() { return tokens_; }
  Task<std::optional<std::string>> getAuthToken();
  Task<void> saveAuthToken(std::string token);
  Task<void> clearAuthToken();
  // Forgets the token; the panel is not told.
  Task<void> logout();
  // True when a token is held and the panel answers "user/info" with 200.
  // Without a token nothing is sent. Never throws. The session must outlive
  // the task.
  Task<bool> checkLogin();

 private:
  AuthTokenStore& tokens_;
  std::optional<HttpClient> client_;
};

// The `data` member of a JSON object body; none otherwise (null included).
std::optional<nlohmann::json> extractData(const HttpResponse& response);

// The text to show for a failed request: the panel's own `message`, else
// "network.timeout" or "network.unreachable" for those failures, else the
// translation of `fallbackKey`; the latter also for errors that did not come
// from the HTTP client.
std::string extractErrorMessage(const std::exception& error, std::string_view fallbackKey);

}  // namespace app
