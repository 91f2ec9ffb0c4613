/*
 * Finds a position by asking two web services in turn. fetch() runs ask() with the first form and
 * goes on to the second when no usable answer comes back. ask() gets the body through _httpGet()
 * and reads it by the member names in its ServiceForm. Exceptions caught on the way become an
 * empty optional and a debug line, so one broken service does not keep the other from being tried.
 */
#include "app/services/ip_location.h"

#include <glib.h>

#include "app/config/implementation_settings.h"
#include "app/models/json_read.h"
#include "app/services/http/http_client.h"
#include "app/services/log/app_logger.h"

namespace app {
namespace {

constexpr std::chrono::seconds kLookupTimeout{5};

// The members one service names its answer with.
struct ServiceForm {
  // Used in log lines; the answer is not checked against it.
  const char* name;
  const char* path;
  const char* ip;
  const char* latitude;
  const char* longitude;
};

// The `fields` list has to cover what ask() reads: the three members named here plus "country" and
// "city", which are the same for both services.
constexpr ServiceForm kPrimary{"primary", "/json/?fields=query,lat,lon,country,city&lang=zh-CN",
                               "query", "lat", "lon"};
constexpr ServiceForm kSecondary{"secondary", "/geoip", "ip", "latitude", "longitude"};

// The strings are taken by value, so they live in the coroutine's frame while it is suspended.
Task<std::optional<IpLocation>> ask(ServiceForm form, std::string base,
                                    std::optional<std::string> proxyHost,
                                    std::optional<int> proxyPort) {
  auto fetching = IpLocationService::_httpGet(base + form.path, std::move(proxyHost), proxyPort);
  const std::optional<std::string> body = co_await fetching;
  if (!body) co_return std::nullopt;
  try {
    const nlohmann::json answer = nlohmann::json::parse(*body);
    // Valid JSON can still be an array or a bare number. The throw lands in the catch below and
    // ends as an empty result.
    if (!answer.is_object()) throw FormatError("the answer is not a JSON object");
    const std::optional<double> latitude = numberOrMissing(answer, form.latitude);
    const std::optional<double> longitude = numberOrMissing(answer, form.longitude);
    // Tests whether the numbers are present, not their values, so a latitude of 0 is accepted.
    // Without both coordinates the answer is useless and fetch() moves on.
    if (!latitude || !longitude) co_return std::nullopt;
    co_return IpLocation{textOf(answer, form.ip), *latitude, *longitude, textOf(answer, "country"),
                         textOf(answer, "city")};
  } catch (const std::exception& error) {
    appLogger.debug(std::string("[IpLocationService] ") + form.name +
                    " service answer unusable: " + error.what());
  }
  co_return std::nullopt;
}

}  // namespace

std::string IpLocation::toString() const {
  return "IpLocation(" + ip + ", " + country + " " + city + ", " +
         textOf(nlohmann::json(latitude)) + "/" + textOf(nlohmann::json(longitude)) + ")";
}

GeoServices GeoServices::fromSettings() {
  const ImplementationSettings& settings = implementationSettings();
  return GeoServices{settings.ipLocationPrimary, settings.ipLocationSecondary};
}

Task<std::optional<IpLocation>> IpLocationService::fetch(std::optional<std::string> proxyHost,
                                                         std::optional<int> proxyPort,
                                                         GeoServices services) {
  // The proxy values are copied, not moved, because the second request needs them again.
  auto primary = ask(kPrimary, services.primary, proxyHost, proxyPort);
  std::optional<IpLocation> location = co_await primary;
  if (location) co_return location;
  appLogger.debug("[IpLocationService] primary service failed, trying the secondary service");
  auto secondary = ask(kSecondary, services.secondary, proxyHost, proxyPort);
  co_return co_await secondary;
}

Task<std::optional<std::string>> IpLocationService::_httpGet(std::string url,
                                                             std::optional<std::string> proxyHost,
                                                             std::optional<int> proxyPort) {
  try {
    HttpClientOptions options;
    // The limit applies to connecting and to receiving separately, not to the lookup as a whole.
    options.connectTimeout = kLookupTimeout;
    options.receiveTimeout = kLookupTimeout;
    // Leaves the JSON undecoded, as ask() parses the text itself.
    options.responseType = ResponseType::text;
    if (proxyHost && proxyPort) {
      options.proxyUrl = "http://" + *proxyHost + ":" + std::to_string(*proxyPort);
    }
    const HttpClient client(std::move(options));
    auto fetching = client.get(url);
    HttpResponse response = co_await fetching;
    if (response.status != 200) co_return std::nullopt;
    // Given a length, GLib also rejects a NUL byte inside the body.
    if (!g_utf8_validate_len(response.text.data(), response.text.size(), nullptr)) {
      throw FormatError("the body is not valid UTF-8");
    }
    co_return std::move(response.text);
  } catch (const std::exception& error) {
    appLogger.debug("[IpLocationService] HTTP GET " + url + " failed: " + error.what());
  }
  co_return std::nullopt;
}

}  // namespace app
