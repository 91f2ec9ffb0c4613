#pragma once
// Addresses of the public services the program talks to besides the panel.
// A service build may replace any of them in its settings file ("implementation");
// the public defaults are kept with the settings generator
// (tools/settings_codegen/implementation_defaults.h). The demo and the tests point
// them at loopback servers.
#include <string>
#include <vector>

namespace app {

// DNS servers of the core's configuration. Addresses and host names only, no
// scheme: the core's server objects take them as "server".
struct DnsServerSettings {
  std::string dohTencent;  // IPv4 address
  std::string dohAli;      // IPv4 address; also the plain-DNS AliDNS server
  std::string doh360;      // host name
  std::string dohOnedns;   // host name
  std::string udpTencent;  // IPv4 address
  std::string dotDnspod;   // host name
  std::string dotAli;      // host name
};

struct ImplementationSettings {
  std::vector<std::string> dohResolvers;  // JSON DNS-over-HTTPS endpoints, tried in this order
  std::string ipLocationPrimary;          // answers "/json/" (plain HTTP)
  std::string ipLocationSecondary;        // answers "/geoip" (HTTPS)
  std::string connectivityTestUrl;        // path "/generate_204"
  std::string tileUrlBase;                // serves "/light_nolabels/…" and "/dark_nolabels/…"
  std::string rulesetBaseUrl;             // serves "/SagerNet/sing-geoip/rule-set/…"
  std::string ntpServer;                  // host name
  std::string liveChatUrl;                // the web chat up to and including "website_id="
  DnsServerSettings dns;
};

// Defined by the generated source of the build.
const ImplementationSettings& implementationSettings();

}  // namespace app
