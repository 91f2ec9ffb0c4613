#include "app/config/config.h"

#include <map>

namespace app {
namespace {

// Lives for the whole process and is never cleared, not even on sign-out.
std::map<std::string, nlohmann::json, std::less<>>& remoteConfigMap() {
  static std::map<std::string, nlohmann::json, std::less<>> map;
  return map;
}

}  // namespace

std::optional<nlohmann::json> remoteConfig(std::string_view key) {
  const auto& map = remoteConfigMap();
  if (auto it = map.find(key); it != map.end()) return it->second;
  return std::nullopt;
}

nlohmann::json remoteConfigAll() {
  nlohmann::json all = nlohmann::json::object();
  for (const auto& [key, value] : remoteConfigMap()) all[key] = value;
  return all;
}

void updateRemoteConfig(const nlohmann::json& map) {
  if (!map.is_object()) return;
  for (const auto& [key, value] : map.items()) remoteConfigMap()[key] = value;
}

}  // namespace app
