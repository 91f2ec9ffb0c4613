// Checks of the program as built from settings/demo.json; skipped when the
// build uses another service's settings file.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "app/config/build_settings.h"
#include "app/config/config.h"
#include "app/config/implementation_settings.h"
#include "tools/settings_codegen/build_settings_file.h"
#include "tools/settings_codegen/obfuscation.h"

using nlohmann::json;

namespace {

// Writes two lower-case digits per byte and keeps leading zeros, so sixteen bytes give 32
// characters; bytes 0a ff become "0aff". The third char of the buffer is for the terminating null.
std::string hexOf(const std::array<std::uint8_t, 16>& bytes) {
  std::string hex;
  for (const std::uint8_t b : bytes) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", b);
    hex += digits;
  }
  return hex;
}

// Binary mode hands over the bytes unchanged, which matters for the executable read below. A file
// that cannot be opened gives an empty string, not an error: json::parse then throws on it, and
// the test of the program checks for it.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DemoBuildTest : public testing::Test {
 protected:
  // Compares the file's key with the compiled-in one to tell whether this build came from the demo
  // file. A skip or a failed assertion here keeps the test body from running, so the tests can
  // take demo_ as the source of the compiled values.
  void SetUp() override {
    const char* root = std::getenv("APP_SOURCE_DIR");
    ASSERT_NE(root, nullptr) << "APP_SOURCE_DIR is not set";
    demo_ = json::parse(readFile(std::string(root) + "/settings/demo.json"));
    std::string key = demo_.at("obfuscation_key").get<std::string>();
    // hexOf() gives lower case while the file may use either. The cast to unsigned char is needed
    // because tolower is undefined for negative char values.
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (key != hexOf(app::build_settings::kObfuscationKey)) {
      GTEST_SKIP() << "this build uses another settings file";
    }
  }

  json demo_;
};

TEST_F(DemoBuildTest, EverySettingReadsBackAsWritten) {
  // Walks the file and not a fixed list, so a setting added to it is covered. An absent setting
  // compares unequal to the text and is reported by its key.
  for (const auto& [key, value] : demo_.at("config").items()) {
    EXPECT_EQ(app::config(key), value.get<std::string>()) << key;
  }
}

TEST_F(DemoBuildTest, SettingsTheFileLeavesOutAreAbsent) {
  EXPECT_FALSE(app::config("no_such_setting").has_value());
  EXPECT_FALSE(app::config("").has_value());
  // Names are matched with their case, so "Title" does not stand for "title".
  EXPECT_FALSE(app::config("Title").has_value());
}

TEST_F(DemoBuildTest, VersionIsTheFiles) {
  EXPECT_EQ(app::appVersion(), demo_.at("version").get<std::string>());
}

// Catches the generator writing a value into the wrong field or leaving one out.
TEST_F(DemoBuildTest, ImplementationSettingsAreThoseOfTheFile) {
  // Uses the generator's own reader, so defaults it fills in for settings left out of the file are
  // expected as well.
  const auto expected = settings_codegen::readBuildSettings(demo_);
  const app::ImplementationSettings& s = app::implementationSettings();
  using Settings = app::ImplementationSettings;
  using Field = std::function<std::string(const Settings&)>;
  // Pairs each dotted path with a function that reads the matching member, including those nested
  // in dns. A new text setting is compared only once it has a row here.
  const std::pair<const char*, Field> fields[] = {
      {"ip_location_primary", [](const Settings& x) { return x.ipLocationPrimary; }},
      {"ip_location_secondary", [](const Settings& x) { return x.ipLocationSecondary; }},
      {"connectivity_test_url", [](const Settings& x) { return x.connectivityTestUrl; }},
      {"tile_url_base", [](const Settings& x) { return x.tileUrlBase; }},
      {"ruleset_base_url", [](const Settings& x) { return x.rulesetBaseUrl; }},
      {"ntp_server", [](const Settings& x) { return x.ntpServer; }},
      {"dns.doh_tencent", [](const Settings& x) { return x.dns.dohTencent; }},
      {"dns.doh_ali", [](const Settings& x) { return x.dns.dohAli; }},
      {"dns.doh_360", [](const Settings& x) { return x.dns.doh360; }},
      {"dns.doh_onedns", [](const Settings& x) { return x.dns.dohOnedns; }},
      {"dns.udp_tencent", [](const Settings& x) { return x.dns.udpTencent; }},
      {"dns.dot_dnspod", [](const Settings& x) { return x.dns.dotDnspod; }},
      {"dns.dot_ali", [](const Settings& x) { return x.dns.dotAli; }},
  };
  for (const auto& [path, field] : fields) {
    EXPECT_EQ(field(s), expected.implementationTexts.at(path)) << path;
  }
  EXPECT_EQ(s.dohResolvers, expected.dohResolvers);
}

// The compiled program holds each secret only in its obfuscated form.
TEST_F(DemoBuildTest, NoPlainSecretInTheProgram) {
  // On Linux this path is the running test program itself, into which the settings are linked.
  const std::string program = readFile("/proc/self/exe");
  ASSERT_FALSE(program.empty());
  ASSERT_FALSE(demo_.at("config").value("api_secret", "").empty()) << "no secret to look for";
  // The demo's loopback services live at the panel's address, which the
  // file then states in the clear itself (implementation settings are public).
  const auto implementation = settings_codegen::readBuildSettings(demo_).implementationTexts;
  const auto statedInTheClear = [&](const std::string& plain) {
    return std::any_of(implementation.begin(), implementation.end(),
                       [&](const auto& entry) { return entry.second.find(plain) != std::string::npos; });
  };
  for (const char* key :
       {"dns_api_list", "oss_api_list", "fallback_api", "crisp_id", "api_secret", "update_url"}) {
    const std::string plain = demo_.at("config").value(key, "");
    // An empty text is found at position 0 of anything, so the search below would fail for it.
    if (plain.empty()) continue;
    if (!statedInTheClear(plain)) {
      EXPECT_EQ(program.find(plain), std::string::npos) << key << " is compiled in as plain text";
    }
    const std::string stored =
        settings_codegen::obfuscate(plain, app::build_settings::kObfuscationKey);
    EXPECT_NE(program.find(stored), std::string::npos) << key << ": obfuscated form not found";
  }
}

}  // namespace
