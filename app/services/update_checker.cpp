#include "app/services/update_checker.h"

#include "app/config/config.h"
#include "app/models/json_read.h"
#include "app/services/crypto_helper.h"
#include "app/services/log/app_logger.h"
#include "app/services/request.h"

namespace app {


UpdateSource UpdateSource::fromConfig() {
  return UpdateSource{config("update_url").value_or(""), config("api_secret").value_or("")};
}

Task<void> UpdateChecker::check(HttpClient panel, std::string token, UpdateSource source) {
  try {
    auto fetching = _fetchVersionData(std::move(panel), std::move(token), std::move(source));
    co_await fetching;
  } catch (const std::exception& error) {
    appLogger.debug(std::string("[UpdateChecker] auto check failed: ") + error.what());
  }
}

Task<UpdateNotice> UpdateChecker::manualCheck(HttpClient panel, UpdateSource source) {
  using Kind = UpdateNotice::Kind;
  try {
    auto asking = panel.get("user/getSubscribe");
    const HttpResponse response = co_await asking;
    const std::optional<nlohmann::json> data = extractData(response);
    const std::string token = data && data->is_object() ? textOf(*data, "token") : "";
    if (token.empty()) co_return UpdateNotice{Kind::info, "update.no_subscribe_info"};
    auto fetching = _fetchVersionData(panel, token, std::move(source));
    const std::optional<nlohmann::json> document = co_await fetching;
    if (!document) co_return UpdateNotice{Kind::info, "update.check_failed"};
    co_return UpdateNotice{Kind::success, "update.already_latest"};
  } catch (const std::exception& error) {
    appLogger.debug(std::string("[UpdateChecker] manual check failed: ") + error.what());
  }
  co_return UpdateNotice{Kind::error, "update.check_retry"};
}

Task<std::optional<nlohmann::json>> UpdateChecker::_fetchVersionData(HttpClient panel, std::string token,
                                                                     UpdateSource source) {
  if (!source.updateUrl.empty()) {
    return _fetchFromCustomUrl(std::move(source.updateUrl), std::move(source.passphrase));
  }
  return _fetchFromV2board(std::move(panel), std::move(token));
}

Task<std::optional<nlohmann::json>> UpdateChecker::_fetchFromV2board(HttpClient panel, std::string token) {
  try {
    auto asking = panel.get("client/app/getVersion", {{"token", token}});
    const HttpResponse response = co_await asking;
    std::optional<nlohmann::json> data = extractData(response);
    if (data && data->is_object()) co_return data;
  } catch (const std::exception& error) {
    appLogger.debug(std::string("[UpdateChecker] v2board version check failed: ") + error.what());
  }
  co_return std::nullopt;
}

Task<std::optional<nlohmann::json>> UpdateChecker::_fetchFromCustomUrl(std::string url,
                                                                       std::string passphrase) {
  try {
    HttpClientOptions options;
    options.connectTimeout = std::chrono::seconds(5);
    options.receiveTimeout = std::chrono::seconds(5);
    options.headers = {{"User-Agent", buildUserAgent()}};
    options.responseType = ResponseType::text;
    const HttpClient client(std::move(options));
    auto fetching = client.get(url);
    const HttpResponse response = co_await fetching;
    // Any other status, even another 2xx, counts as no document.
    if (response.status != 200) co_return std::nullopt;
    appLogger.debug("[UpdateChecker] raw response: " + response.text);
    std::string text = response.text;
    // An empty passphrase means the text is parsed as received.
    if (!passphrase.empty()) {
      text = CryptoHelper::decryptOrPassthrough(text, passphrase);
      appLogger.debug("[UpdateChecker] decrypted: " + text);
    }
    // This parse throws on malformed text; the catch below logs it and the function returns
    // nothing. A valid document that is not an object, such as an array, also gives nothing.
    nlohmann::json document = nlohmann::json::parse(text);
    if (document.is_object()) co_return document;
  } catch (const std::exception& error) {
    appLogger.debug(std::string("[UpdateChecker] custom update URL request failed: ") +
                    error.what());
  }
  co_return std::nullopt;
}

}  // namespace app
