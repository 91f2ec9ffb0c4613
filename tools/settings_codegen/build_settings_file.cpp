/*
 * Turns parsed JSON into a BuildSettings value, or throws SettingsError at the first fault it
 * meets. readBuildSettings drives the helpers in a fixed order: unknown top-level names are
 * refused, then the key is decoded, because readConfig needs it to produce the stored values.
 * Implementation texts start from the public defaults and are overwritten by what the settings
 * give, so later code finds a text for every listed path.
 */
#include "tools/settings_codegen/build_settings_file.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "app/config/config_keys.h"
#include "tools/settings_codegen/implementation_defaults.h"

namespace settings_codegen {
namespace {

using nlohmann::json;

// Being listed makes a name allowed, not required: the two singbox entries and "implementation"
// may be absent, while the other three are fetched through member(), which throws.
const std::set<std::string, std::less<>> kTopLevelKeys{
    "obfuscation_key", "version", "singbox_binary", "singbox_rule_sets", "config", "implementation"};

// The result refers into the given object, which must therefore outlive it.
const json& member(const json& object, const std::string& key) {
  if (!object.contains(key)) throw SettingsError("\"" + key + "\" is missing");
  return object.at(key);
}

// Reports the JSON type and not the value, so a mistyped key does not appear in the message.
std::string text(const json& value, const std::string& where) {
  if (!value.is_string()) {
    throw SettingsError(where + " must be a text, not " + std::string(value.type_name()));
  }
  return value.get<std::string>();
}

std::string nonEmptyText(const json& value, const std::string& where) {
  std::string t = text(value, where);
  if (t.empty()) throw SettingsError(where + " must not be empty");
  return t;
}

ObfuscationKey readKey(const json& value) {
  // The key itself stays out of build logs.
  const std::string hex = text(value, "obfuscation_key");
  const std::string expected = "obfuscation_key must be 32 hexadecimal digits (16 bytes)";
  if (hex.size() != 32) {
    throw SettingsError(expected + ", got " + std::to_string(hex.size()) + " characters");
  }
  // The lambda takes unsigned char because isxdigit is undefined for negative values. Passing this
  // test also means stoul below meets no sign, space or other character it would skip or reject.
  if (!std::all_of(hex.begin(), hex.end(), [](unsigned char c) { return std::isxdigit(c) != 0; })) {
    throw SettingsError(expected + ", got a character that is not a hexadecimal digit");
  }
  ObfuscationKey key{};
  for (std::size_t i = 0; i < key.size(); ++i) {
    // Two digits make one byte: i = 3 reads characters 6 and 7, and "1f" there gives 31.
    key[i] = static_cast<std::uint8_t>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
  }
  return key;
}

std::map<std::string, std::string> readConfig(const json& config, const ObfuscationKey& key) {
  if (!config.is_object()) throw SettingsError("\"config\" must be an object");
  std::map<std::string, std::string> stored;
  for (const auto& [name, value] : config.items()) {
    const auto storage = app::storedAs(name);
    if (!storage) throw SettingsError("config." + name + " is not a known setting");
    const std::string plain = text(value, "config." + name);
    // A plain value that looks obfuscated would be garbled when read back,
    // so such a value is stored obfuscated too.
    const bool obfuscated = *storage == app::StoredAs::Obfuscated ||
                            (*storage == app::StoredAs::Optional && plain.starts_with('~'));
    stored.emplace(name, obfuscated ? obfuscate(plain, key) : plain);
  }
  return stored;
}

bool isImplementationText(std::string_view path) {
  return std::any_of(kImplementationTexts.begin(), kImplementationTexts.end(),
                     [&](const ImplementationText& t) { return t.path == path; });
}

// The added dot makes only whole names match: "dns" is a group because "dns.doh_ali" starts with
// "dns.", while "dn" is not.
bool isImplementationGroup(const std::string& path) {
  return std::any_of(kImplementationTexts.begin(), kImplementationTexts.end(),
                     [&](const ImplementationText& t) { return t.path.starts_with(path + "."); });
}

// Walks the given object, refusing keys that would silently be ignored.
void readImplementationTexts(const json& object, const std::string& prefix,
                             std::map<std::string, std::string>& texts) {
  for (const auto& [name, value] : object.items()) {
    const std::string path = prefix + name;
    if (isImplementationText(path)) {
      texts[path] = nonEmptyText(value, "implementation." + path);
    } else if (isImplementationGroup(path)) {
      if (!value.is_object()) throw SettingsError("implementation." + path + " must be an object");
      // The prefix grows with each level, so "doh_ali" inside "dns" is looked up as "dns.doh_ali".
      readImplementationTexts(value, path + ".", texts);
    } else if (!(prefix.empty() && name == kDohResolversKey)) {
      throw SettingsError("implementation." + path + " is not a known setting");
    }
  }
}

std::vector<std::string> readDohResolvers(const json& implementation) {
  const std::string key(kDohResolversKey);
  // A given list replaces the defaults as a whole; the two are not merged.
  if (!implementation.contains(key)) {
    return {kDefaultDohResolvers.begin(), kDefaultDohResolvers.end()};
  }
  const json& list = implementation.at(key);
  if (!list.is_array() || list.empty()) {
    throw SettingsError("implementation." + key + " must be a non-empty list of addresses");
  }
  std::vector<std::string> resolvers;
  for (const json& entry : list)
    resolvers.push_back(nonEmptyText(entry, "implementation." + key + "[]"));
  return resolvers;
}

}  // namespace

BuildSettings readBuildSettings(const json& file) {
  if (!file.is_object()) throw SettingsError("the settings file must hold one JSON object");
  for (const auto& [name, value] : file.items()) {
    if (!kTopLevelKeys.contains(name)) throw SettingsError("\"" + name + "\" is not a known key");
  }
  BuildSettings settings;
  settings.obfuscationKey = readKey(member(file, "obfuscation_key"));
  settings.version = nonEmptyText(member(file, "version"), "version");
  for (const char* path : {"singbox_binary", "singbox_rule_sets"}) {
    // Only checked for type and emptiness; BuildSettings has no field for these paths.
    if (file.contains(path)) nonEmptyText(file.at(path), path);
  }
  settings.storedConfig = readConfig(member(file, "config"), settings.obfuscationKey);

  // An absent entry becomes an empty object, but an explicit null stays null and is refused by the
  // next check.
  const json implementation = file.value("implementation", json::object());
  if (!implementation.is_object()) throw SettingsError("\"implementation\" must be an object");
  // Defaults must go in first, since readImplementationTexts overwrites only the paths it finds.
  for (const ImplementationText& t : kImplementationTexts) {
    settings.implementationTexts[std::string(t.path)] = t.publicDefault;
  }
  readImplementationTexts(implementation, "", settings.implementationTexts);
  settings.dohResolvers = readDohResolvers(implementation);
  return settings;
}

}  // namespace settings_codegen
