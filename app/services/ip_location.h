#pragma once
// Where the user's traffic is seen to come from: the public address and its
// position as a public IP-geolocation service sees it. Asked through the
// core's local proxy while connected, so the answer describes the exit.
#include <optional>
#include <string>

#include "app/runtime/task.h"

namespace app {

struct IpLocation {
  std::string ip;
  double latitude = 0;
  double longitude = 0;
  std::string country;
  std::string city;

  // "IpLocation(<ip>, <country> <city>, <latitude>/<longitude>)"
  std::string toString() const;
};

// Base addresses of the two services, asked in this order.
struct GeoServices {
  std::string primary;    // answers "/json/" over plain HTTP
  std::string secondary;  // answers "/geoip" over HTTPS

  static GeoServices fromSettings();
};

class IpLocationService {
 public:
  // Through the HTTP proxy at proxyHost:proxyPort when both are given,
  // directly otherwise. None when neither service gives a position.
  static Task<std::optional<IpLocation>> fetch(std::optional<std::string> proxyHost,
                                               std::optional<int> proxyPort,
                                               GeoServices services = GeoServices::fromSettings());

  // The body of a 200 answer as strict UTF-8; none (and a debug line) for
  // any failure.
  static Task<std::optional<std::string>> _httpGet(std::string url,
                                                   std::optional<std::string> proxyHost,
                                                   std::optional<int> proxyPort);
};

}  // namespace app
