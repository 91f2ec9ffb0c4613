#pragma once
// `config`: the service's build settings, a read-only text map.
// `remoteConfig`: the public settings the chosen panel publishes; it only grows.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace app {

// The value of a build setting, or nothing when the build leaves it out.
// Created on first use; flags are the texts "true"/"false" and every reader
// applies its own default to an absent key.
std::optional<std::string> config(std::string_view key);

// Reverses the build tooling's obfuscation ("~" + Base64 of the UTF-8 bytes
// XOR the compiled-in key). A value without "~", or one that is not valid
// Base64 or does not decode to UTF-8, is returned as stored.
std::string _deobfuscate(std::string_view stored);

// The version string of this build of the program.
std::string appVersion();

std::optional<nlohmann::json> remoteConfig(std::string_view key);
// Every entry, as one object (empty before the panel answered).
nlohmann::json remoteConfigAll();

// Adds or replaces the entries of `map`; nothing is ever removed. Anything but
// a non-empty object leaves the settings as they were.
void updateRemoteConfig(const nlohmann::json& map);

}  // namespace app
