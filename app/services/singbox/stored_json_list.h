#pragma once
// Reading a list of records that a store keeps as JSON text in the
// preferences.
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/platform/preferences.h"

namespace app {

// The objects of the array stored under `key`, in order. Missing, empty or
// corrupt text, or anything but an array, gives none: the next save
// overwrites it.
std::vector<nlohmann::json> storedJsonList(const Preferences& preferences, std::string_view key);

}  // namespace app
