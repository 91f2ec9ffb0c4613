#pragma once
// A service's settings file, checked and turned into what the program
// compiles in: config values in their stored form (obfuscated where the key
// requires it) and every implementation setting with its public default filled in.
#include <nlohmann/json.hpp>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/settings_codegen/obfuscation.h"

namespace settings_codegen {

// A settings file the build must refuse; what() names the key and the fault.
class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct BuildSettings {
  ObfuscationKey obfuscationKey{};
  std::string version;
  std::map<std::string, std::string> storedConfig;
  std::vector<std::string> dohResolvers;
  std::map<std::string, std::string> implementationTexts;  // by ImplementationText::path
};

// Throws SettingsError.
BuildSettings readBuildSettings(const nlohmann::json& file);

}  // namespace settings_codegen
