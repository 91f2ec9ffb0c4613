#include "app/services/request.h"

#include <sys/utsname.h>

#include <regex>
#include <stdexcept>

#include "app/config/config.h"
#include "app/models/json_read.h"
#include "app/platform/localization.h"
#include "app/services/auth_token_store.h"
#include "app/services/crypto_helper.h"
#include "app/services/http/confidential_url.h"

namespace app {
namespace {

constexpr std::chrono::seconds kPanelTimeout{10};
constexpr std::chrono::seconds kPanelTotalTimeout{30};

std::string kernelDescription() {
  struct utsname info {};
  if (uname(&info) != 0) return "linux";
  // The release stands before the version text, so osVersionFrom meets the release number first
  // when it searches from the left.
  return std::string(info.sysname) + " " + info.release + " " + info.version;
}

bool namesAPassword(const nlohmann::json& body) {
  if (!body.is_object()) return false;
  for (const auto& [key, value] : body.items()) {
    if (key.find("password") != std::string::npos) return true;
  }
  return false;
}

// The token and passwords only travel where nobody on the way can read them;
// to a plain-http panel elsewhere, requests go without the token, and a
// request with a password fails before it is sent.
void addCredentialHooks(HttpClient& client, AuthTokenStore& tokens, bool confidential) {
  client.addRequestHook([&tokens, confidential](HttpRequest& request) {
    if (!confidential) {
      const auto* json = std::get_if<nlohmann::json>(&request.body);
      if (json != nullptr && namesAPassword(*json)) {
        throw HttpError(HttpError::Kind::insecureTransport,
                        "a password is not sent to a panel over plain http");
      }
      return;
    }
    if (const auto& token = tokens.held()) {
      request.setHeader("Authorization", *token);
    }
  });
}

void addEncryptionHooks(HttpClient& client, const std::string& passphrase) {
  // The passphrase is captured by copy because the hook lives as long as the client, longer than
  // the settings it came from.
  client.addRequestHook([passphrase](HttpRequest& request) {
    if (!request.hasBody()) return;
    const auto* text = std::get_if<std::string>(&request.body);
    // A text body is encrypted as it is, a JSON body as its compact dump, for example {"a":1}.
    const std::string plain = text ? *text : std::get<nlohmann::json>(request.body).dump();
    request.body = CryptoHelper::encrypt(plain, passphrase);
    // The encrypted body is no longer JSON, so the content type has to change with it.
    request.contentType = "text/plain";
  });
  // A body that does not decrypt (an error page from a proxy in front of the
  // panel) passes through as it came.
  client.addResponseHook([passphrase](HttpResponse& response) {
    if (response.text.empty()) return;
    response.text = CryptoHelper::decryptOrPassthrough(response.text, passphrase);
    // With exceptions turned off, text that is not JSON gives a discarded value instead of
    // throwing out of the hook.
    nlohmann::json decoded = nlohmann::json::parse(response.text, nullptr, false);
    if (decoded.is_discarded()) {
      // Cleared so that extractData and extractErrorMessage find no JSON body here and take their
      // fallback paths.
      response.json.reset();
    } else {
      response.json = std::move(decoded);
    }
  });
}

}  // namespace

PanelSettings PanelSettings::fromConfig() {
  PanelSettings settings;
  // A missing key keeps the default prefix from the struct; a key that is present but empty
  // replaces it and leads to no prefix at all.
  if (auto prefix = config("api_prefix")) settings.apiPrefix = *prefix;
  settings.apiSecret = config("api_secret").value_or("");
  // Only the exact text "true" turns encryption on; "True", "1" or a missing key leave it off.
  settings.apiEncrypt = config("api_encrypt") == "true";
  return settings;
}

std::string _apiPrefix(std::string_view configured) {
  // For "/api/v1/" first is 1 and last is 6, so six characters, "api/v1", are kept and the result
  // is "api/v1/". Slashes inside the prefix stay. For "//" nothing is found and the result is
  // empty.
  const auto first = configured.find_first_not_of('/');
  if (first == std::string_view::npos) return {};
  const auto last = configured.find_last_not_of('/');
  return std::string(configured.substr(first, last - first + 1)) + "/";
}

std::string osVersionFrom(std::string_view description) {
  // The third number is optional: "Linux 6.8.0-45-generic" gives "6.8.0" and "Linux 6.8-rc1" gives
  // "6.8".
  static const std::regex version(R"((\d+\.\d+(?:\.\d+)?))");
  std::match_results<std::string_view::const_iterator> match;
  if (std::regex_search(description.begin(), description.end(), match, version)) {
    return match[1].str();
  }
  return std::string(description);
}

std::string _getOsVersion() {
  return osVersionFrom(kernelDescription());
}

std::string buildUserAgent() {
  static const std::string userAgent =
      config("ua").value_or("OrvaneClient") + "/v" + appVersion() + " linux " + _getOsVersion();
  return userAgent;
}

void PanelSession::_setupApiClient(const std::string& url, const PanelSettings& settings) {
  HttpClientOptions options;
  options.baseUrl = url + "/" + _apiPrefix(settings.apiPrefix);
  options.connectTimeout = kPanelTimeout;
  options.sendTimeout = kPanelTimeout;
  options.receiveTimeout = kPanelTimeout;
  options.headers = {{"User-Agent", buildUserAgent()}};
  options.totalTimeout = kPanelTotalTimeout;
  options.tlsPolicy = TlsPolicy::pinIpLiteralOnFirstUse;
  options.pins = CertificatePins::inSupportDirectory();
  options.sameOriginRedirectsOnly = true;
  if (settings.encryptionActive()) options.responseType = ResponseType::text;
  const bool confidential = isConfidentialUrl(options.baseUrl);
  HttpClient client(std::move(options));
  addCredentialHooks(client, tokens_, confidential);
  if (settings.encryptionActive()) addEncryptionHooks(client, settings.apiSecret);
  client_ = std::move(client);
}

PanelSession::~PanelSession() {
  if (client_) client_->close();
}

HttpClient PanelSession::client() const {
  if (!client_) throw std::runtime_error("no panel address has been activated yet");
  return *client_;
}

Task<std::optional<std::string>> PanelSession::getAuthToken() {
  return tokens_.get();
}

Task<void> PanelSession::saveAuthToken(std::string token) {
  return tokens_.save(std::move(token));
}

Task<void> PanelSession::clearAuthToken() {
  return tokens_.clear();
}

Task<void> PanelSession::logout() {
  return clearAuthToken();
}

Task<bool> PanelSession::checkLogin() {
  auto loading = getAuthToken();
  const std::optional<std::string> token = co_await loading;
  if (!token) co_return false;
  try {
    auto asking = client().get("user/info");
    const HttpResponse response = co_await asking;
    co_return response.status == 200;
  } catch (const std::exception&) {
    co_return false;
  }
}

std::optional<nlohmann::json> extractData(const HttpResponse& response) {
  if (!response.isMap()) return std::nullopt;
  const nlohmann::json* data = memberOf(*response.json, "data");
  if (data == nullptr || data->is_null()) return std::nullopt;
  // A copy, so the result may outlive the response it was read from.
  return *data;
}

std::string extractErrorMessage(const std::exception& error, std::string_view fallbackKey) {
  const auto* failure = dynamic_cast<const HttpError*>(&error);
  if (failure == nullptr) return tr(fallbackKey);
  // The panel's own text comes before the checks on the kind of failure. A "message" that is
  // missing or not a string falls through to them.
  if (const auto& response = failure->response(); response && response->isMap()) {
    const nlohmann::json* message = memberOf(*response->json, "message");
    if (message != nullptr && message->is_string()) return message->get<std::string>();
  }
  if (failure->isTimeout()) return tr("network.timeout");
  if (failure->kind() == HttpError::Kind::connectionFailed) return tr("network.unreachable");
  return tr(fallbackKey);
}

}  // namespace app
