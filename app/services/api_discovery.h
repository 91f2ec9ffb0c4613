#pragma once
// Finding a working panel at every start: candidate addresses come from DNS
// TXT records (read through DNS-over-HTTPS resolvers), from published text
// files and from the build's fallback address; all candidates are probed at
// once and the first panel that answers with its public settings becomes the
// active one. Nothing is stored: the next start discovers again.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/runtime/task.h"
#include "app/services/request.h"

namespace app {

// Where discovery looks, from the build settings.
struct DiscoverySettings {
  std::string dnsApiList;              // "dns_api_list": comma-separated DNS names
  std::string ossApiList;              // "oss_api_list": comma-separated text-file URLs
  std::string fallbackApi;             // "fallback_api"
  std::vector<std::string> resolvers;  // DNS-over-HTTPS JSON endpoints, in the order tried
  PanelSettings panel;

  static DiscoverySettings fromConfig();
};

// The activated panel address, or none when no candidate answered (also
// when there was none to ask). On success the panel's public settings are
// merged into `remoteConfig` and the session's client is built for the
// address. The session must outlive the task.
Task<std::optional<std::string>> initApi(PanelSession& session,
                                         DiscoverySettings settings = DiscoverySettings::fromConfig());

// Trimmed, with every trailing "/" removed.
std::string normalizeUrl(std::string_view text);

// The addresses in a published list: a JSON array (its texts), or texts
// separated by commas and line breaks; each normalised, empty ones dropped.
std::vector<std::string> _parseUrlList(std::string_view text);

}  // namespace app
