#include "app/screens/dash/settings/proxy/detour_candidates.h"

#include <algorithm>

#include "app/models/chain_proxy.h"
#include "app/platform/preferences.h"
#include "app/services/connection/connection_controller.h"
#include "app/services/singbox/singbox_config_builder.h"

namespace app {

std::vector<std::string> detourCandidates(const std::vector<std::string>& nodeTags,
                                          bool regionGroups) {
  std::vector<std::string> candidates{std::string(ChainProxy::kDefaultDetour)};
  if (regionGroups) {
    for (const RegionGroupPattern& group : SingboxConfigBuilder::regionGroupPatterns()) {
      if (std::any_of(nodeTags.begin(), nodeTags.end(),
                      [&](const std::string& tag) { return group.matches(tag); })) {
        candidates.push_back(group.name);
      }
    }
  }
  candidates.insert(candidates.end(), nodeTags.begin(), nodeTags.end());
  return candidates;
}

std::vector<std::string> loadDetourCandidates(const Preferences& preferences) {
  return detourCandidates(preferences.getStringList(kCachedNodeTagsKey).value_or(std::vector<std::string>{}),
                          showRegionGroupsFromConfig());
}

std::string detourDisplay(const std::string& detour, const std::vector<std::string>& candidates) {
  if (std::find(candidates.begin(), candidates.end(), detour) != candidates.end()) return detour;
  return std::string(ChainProxy::kDefaultDetour);
}

}  // namespace app
