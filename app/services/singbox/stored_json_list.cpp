/*
 * Parses the JSON text stored under a key; with exceptions off, corrupt text reaches listOfObjects
 * as a discarded value.
 */
#include "app/services/singbox/stored_json_list.h"

#include "app/models/json_read.h"

namespace app {

std::vector<nlohmann::json> storedJsonList(const Preferences& preferences, std::string_view key) {
  const std::optional<std::string> text = preferences.getString(key);
  if (!text || text->empty()) return {};
  return listOfObjects(nlohmann::json::parse(*text, nullptr, false));
}

}  // namespace app
