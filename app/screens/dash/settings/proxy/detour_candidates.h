#pragma once
// The outbounds a chain proxy can be reached through: the automatic group,
// the region groups that have members, and the subscription's node tags as
// the home screen last cached them.
#include <string>
#include <vector>

namespace app {

class Preferences;

// "自动选择（推荐）", then (when `regionGroups`) each region group whose
// pattern matches one of `nodeTags`, in table order, then `nodeTags`.
std::vector<std::string> detourCandidates(const std::vector<std::string>& nodeTags,
                                          bool regionGroups);
// The same from the preference "cached_node_tags" and the build setting.
std::vector<std::string> loadDetourCandidates(const Preferences& preferences);
// `detour` when it is one of `candidates`, else the automatic group.
std::string detourDisplay(const std::string& detour, const std::vector<std::string>& candidates);

}  // namespace app
