#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <functional>
#include <string>

#include "app/config/build_settings.h"
#include "app/config/config.h"
#include "tools/settings_codegen/build_settings_file.h"
#include "tools/settings_codegen/implementation_defaults.h"
#include "tools/settings_codegen/source_writer.h"

using nlohmann::json;
using settings_codegen::readBuildSettings;
using settings_codegen::SettingsError;

namespace {

// Two digits per byte with leading zeros, so the key comes to the 32 digits the reader demands.
// The digits are upper case, which the reader has to accept too.
std::string buildKeyHex() {
  std::string hex;
  for (const std::uint8_t b : app::build_settings::kObfuscationKey) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", b);
    hex += digits;
  }
  return hex;
}

// Uses this build's own key, so the stored forms can be read back with _deobfuscate.
json validFile() {
  // Returned by value, so a test can alter its copy freely. There is no "implementation" part: it
  // is optional, and the cases that need one add it themselves.
  return {
      {"obfuscation_key", buildKeyHex()},
      {"version", "2.3.4"},
      {"singbox_binary", "cores/sing-box"},
      {"config",
       {{"title", "Ondrix"},
        {"node_filter", "剩余流量|套餐到期"},
        {"api_secret", "s3cr3t-密钥-passphrase"},
        {"fallback_api", "https://panel.example.net"},
        {"dns_api_list", "a.example.org,b.example.org"},
        {"oss_api_list", "https://bucket.example.org/list.txt"},
        {"crisp_id", "1b2c3d4e-crisp-website"},
        {"update_url", "https://updates.example.org/latest.json"},
        {"website_url", "https://www.example.net"}}},
  };
}

// One fault and its report: change spoils a valid file in place, and messagePart is the piece of
// the error text that must name the spot.
struct InvalidFile {
  const char* name;
  std::function<void(json&)> change;
  const char* messagePart;
};

void PrintTo(const InvalidFile& c, std::ostream* os) {
  *os << c.name;
}

class InvalidSettingsFileTest : public testing::TestWithParam<InvalidFile> {};

TEST_P(InvalidSettingsFileTest, IsRefusedNamingTheFault) {
  json file = validFile();
  GetParam().change(file);
  try {
    readBuildSettings(file);
    // Reached only if the reader throws nothing. An exception of another type, such as one from
    // the JSON library, is not caught here and fails the test as well, so a refusal has to be a
    // SettingsError.
    FAIL() << "accepted";
  } catch (const SettingsError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().messagePart), std::string::npos) << e.what();
  }
}

// The first key has 30 digits and the second 34, while the third has the right length and fails
// only on its last two letters. Misspelt names are refused at each level, since otherwise the
// intended setting would silently be missing or take its default. A null counts as a wrong type,
// not as an absent value.
INSTANTIATE_TEST_SUITE_P(
    Files, InvalidSettingsFileTest,
    testing::Values(
        InvalidFile{"NotAnObject", [](json& f) { f = json::array(); }, "one JSON object"},
        InvalidFile{"KeyTooShort",
                    [](json& f) { f["obfuscation_key"] = "00112233445566778899aabbccddee"; },
                    "32 hexadecimal digits"},
        InvalidFile{"KeyTooLong", [](json& f) { f["obfuscation_key"] = buildKeyHex() + "00"; },
                    "32 hexadecimal digits"},
        InvalidFile{"KeyNotHex",
                    [](json& f) { f["obfuscation_key"] = "00112233445566778899aabbccddeeXY"; },
                    "32 hexadecimal digits"},
        InvalidFile{"KeyMissing", [](json& f) { f.erase("obfuscation_key"); },
                    "\"obfuscation_key\" is missing"},
        InvalidFile{"VersionMissing", [](json& f) { f.erase("version"); },
                    "\"version\" is missing"},
        InvalidFile{"VersionEmpty", [](json& f) { f["version"] = ""; },
                    "version must not be empty"},
        InvalidFile{"ConfigMissing", [](json& f) { f.erase("config"); }, "\"config\" is missing"},
        InvalidFile{"ConfigValueNumber", [](json& f) { f["config"]["api_encrypt"] = 1; },
                    "config.api_encrypt must be a text"},
        InvalidFile{"ConfigValueBoolean", [](json& f) { f["config"]["show_ticket"] = true; },
                    "config.show_ticket must be a text"},
        InvalidFile{"SecretValueNull", [](json& f) { f["config"]["api_secret"] = nullptr; },
                    "config.api_secret must be a text"},
        InvalidFile{"ConfigKeyMisspelt", [](json& f) { f["config"]["fallback_apl"] = "x"; },
                    "config.fallback_apl is not a known setting"},
        InvalidFile{"TopLevelKeyMisspelt", [](json& f) { f["implementaton"] = json::object(); },
                    "\"implementaton\" is not a known key"},
        InvalidFile{"CoreNotAPath", [](json& f) { f["singbox_binary"] = 3; },
                    "singbox_binary must be a text"},
        InvalidFile{"ImplementationNotObject", [](json& f) { f["implementation"] = "x"; },
                    "\"implementation\" must be an object"},
        InvalidFile{"ImplementationKeyMisspelt",
                    [](json& f) {
                      // The known name is tile_url_base, so this near miss has to be reported and
                      // not passed over.
                      f["implementation"] = {{"tile_url", "http://127.0.0.1:1"}};
                    },
                    "implementation.tile_url is not a known setting"},
        InvalidFile{"DnsNotObject",
                    [](json& f) {
                      f["implementation"] = {{"dns", "1.2.3.4"}};
                    },
                    "implementation.dns must be an object"},
        InvalidFile{"DnsKeyMisspelt",
                    [](json& f) {
                      // Names inside dns are checked in the same way, and the message gives the
                      // whole dotted path.
                      f["implementation"] = {{"dns", {{"udp_ali", "1.2.3.4"}}}};
                    },
                    "implementation.dns.udp_ali is not a known setting"},
        InvalidFile{"DnsValueEmpty",
                    [](json& f) {
                      // An empty text does not ask for the default; leaving the key out does.
                      f["implementation"] = {{"dns", {{"dot_ali", ""}}}};
                    },
                    "implementation.dns.dot_ali must not be empty"},
        InvalidFile{"ResolversEmpty",
                    [](json& f) {
                      // As with texts, an empty list is not a way to ask for the default
                      // resolvers.
                      f["implementation"] = {{"doh_resolvers", json::array()}};
                    },
                    "doh_resolvers must be a non-empty list"},
        InvalidFile{"ResolverNotText",
                    [](json& f) {
                      // The inner braces make a list with one number, so the list passes as
                      // non-empty and the fault lies in its entry.
                      f["implementation"] = {{"doh_resolvers", {1}}};
                    },
                    "doh_resolvers[] must be a text"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsCodegenTest, SecretsAreStoredObfuscatedAndReadBack) {
  const json file = validFile();
  const auto settings = readBuildSettings(file);
  for (const char* key :
       {"api_secret", "fallback_api", "dns_api_list", "oss_api_list", "crisp_id", "update_url"}) {
    const std::string plain = file["config"][key].get<std::string>();
    const std::string& stored = settings.storedConfig.at(key);
    EXPECT_TRUE(stored.starts_with('~')) << key << ": " << stored;
    EXPECT_EQ(app::_deobfuscate(stored), plain) << key;
  }
  // Settings outside the list above stay readable in their stored form.
  EXPECT_EQ(settings.storedConfig.at("title"), "Ondrix");
  EXPECT_EQ(settings.storedConfig.at("website_url"), "https://www.example.net");
}

TEST(SettingsCodegenTest, GeneratedSourceHoldsNoPlainSecret) {
  const json file = validFile();
  const std::string source = settings_codegen::writeSource(readBuildSettings(file));
  for (const char* key :
       {"api_secret", "fallback_api", "dns_api_list", "oss_api_list", "crisp_id", "update_url"}) {
    const std::string plain = file["config"][key].get<std::string>();
    EXPECT_EQ(source.find(plain), std::string::npos) << key << " in plain:\n" << source;
  }
  // Shows that the source does contain the settings, so the searches above did not succeed merely
  // on empty output.
  EXPECT_NE(source.find("\"Ondrix\""), std::string::npos) << source;
}

// A website address that happens to start with "~" must not be garbled by
// the de-obfuscation it passes through at run time.
TEST(SettingsCodegenTest, WebsiteAddressStartingWithTildeSurvives) {
  json file = validFile();
  file["config"]["website_url"] = "~abcdefgh";
  const auto settings = readBuildSettings(file);
  EXPECT_EQ(app::_deobfuscate(settings.storedConfig.at("website_url")), "~abcdefgh");
}

TEST(SettingsCodegenTest, MissingImplementationSettingsTakeThePublicDefaults) {
  json file = validFile();
  // Sets one text at the top level, one inside dns and the resolver list, so an override is tried
  // in each place while everything else is left out.
  file["implementation"] = {{"tile_url_base", "http://127.0.0.1:18081"},
                            {"dns", {{"dot_ali", "127.0.0.1"}}},
                            {"doh_resolvers", {"http://127.0.0.1:18082/resolve"}}};
  const auto settings = readBuildSettings(file);

  EXPECT_EQ(settings.implementationTexts.at("tile_url_base"), "http://127.0.0.1:18081");
  EXPECT_EQ(settings.implementationTexts.at("dns.dot_ali"), "127.0.0.1");
  // The file's list takes the place of the default one; the two are not joined.
  EXPECT_EQ(settings.dohResolvers, std::vector<std::string>{"http://127.0.0.1:18082/resolve"});
  for (const auto& t : settings_codegen::kImplementationTexts) {
    // Walks the generator's table of defaults, so a setting added there is covered. The two
    // skipped here hold the file's values. Nested settings sit in the same flat map under dotted
    // names.
    if (t.path == "tile_url_base" || t.path == "dns.dot_ali") continue;
    EXPECT_EQ(settings.implementationTexts.at(std::string(t.path)), t.publicDefault) << t.path;
  }
}

// bytes is the raw content, and literal is the C++ source text expected for it, with the enclosing
// quotes.
struct LiteralCase {
  const char* name;
  std::string bytes;
  std::string literal;
};

void PrintTo(const LiteralCase& c, std::ostream* os) {
  *os << c.name;
}

class CppLiteralTest : public testing::TestWithParam<LiteralCase> {};

TEST_P(CppLiteralTest, SpellsTheBytesExactly) {
  EXPECT_EQ(settings_codegen::cppLiteral(GetParam().bytes), GetParam().literal);
}

// An octal escape ends after three digits, so \25112 reads as byte a9 followed by the characters 1
// and 2. Control characters are padded to three digits for the same reason: a newline is \012 and
// a tab \011. The raw strings keep the backslashes of the expected text as they are.
INSTANTIATE_TEST_SUITE_P(
    Texts, CppLiteralTest,
    testing::Values(LiteralCase{"QuoteAndBackslash", "a\"b\\c", R"("a\"b\\c")"},
                    // A hexadecimal escape would swallow the digits that follow.
                    LiteralCase{"NonAsciiBeforeDigits",
                                "\xc3\xa9"
                                "12",
                                R"("\303\25112")"},
                    LiteralCase{"ControlCharacters", "a\nb\tc", R"("a\012b\011c")"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
