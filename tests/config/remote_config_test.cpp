/*
 * Checks how updateRemoteConfig() merges a JSON object into the map that remoteConfig() reads.
 * Keys are added or overwritten one by one, and a value that is not an object changes nothing.
 * Lookups return an optional, which keeps an absent key apart from a stored null.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/config/config.h"

using nlohmann::json;

namespace {

// The map lives for the whole process, so every test uses keys of its own.
TEST(RemoteConfigTest, StartsWithoutTheKeysTheScreensRead) {
  for (const char* key : {"is_email_verify", "is_invite_force", "email_whitelist_suffix"}) {
    EXPECT_FALSE(app::remoteConfig(key).has_value()) << key;
  }
}

TEST(RemoteConfigTest, LaterActivationOverwritesAndNothingIsRemoved) {
  app::updateRemoteConfig({{"rc1_verify", 0}, {"rc1_suffixes", {"a.example", "b.example"}}});
  // Leaves out rc1_suffixes, which must survive, and changes rc1_verify from 0 to 1. The text "0"
  // must not turn into a number.
  app::updateRemoteConfig({{"rc1_verify", 1}, {"rc1_invite", "0"}});

  EXPECT_EQ(app::remoteConfig("rc1_verify"), json(1));
  EXPECT_EQ(app::remoteConfig("rc1_suffixes"), json({"a.example", "b.example"}));
  EXPECT_EQ(app::remoteConfig("rc1_invite"), json("0"));
}

TEST(RemoteConfigTest, NullValueIsStoredNotDropped) {
  app::updateRemoteConfig({{"rc2_null", nullptr}});
  // Must hold before the next line, which dereferences the optional.
  ASSERT_TRUE(app::remoteConfig("rc2_null").has_value());
  EXPECT_TRUE(app::remoteConfig("rc2_null")->is_null());
}

struct IgnoredUpdate {
  const char* name;
  json map;
};

void PrintTo(const IgnoredUpdate& c, std::ostream* os) {
  *os << c.name;
}

class RemoteConfigIgnoredTest : public testing::TestWithParam<IgnoredUpdate> {};

// An array would otherwise add its indices "0", "1" as keys.
TEST_P(RemoteConfigIgnoredTest, LeavesTheMapAsItWas) {
  // Stored first, so that "unchanged" is measured against a known value.
  app::updateRemoteConfig({{"rc3_kept", "before"}});
  app::updateRemoteConfig(GetParam().map);
  EXPECT_EQ(app::remoteConfig("rc3_kept"), json("before"));
  EXPECT_FALSE(app::remoteConfig("0").has_value());
  // In nlohmann's items() a lone text counts as one entry with an empty key, so storing it would
  // show up here.
  EXPECT_FALSE(app::remoteConfig("").has_value());
}

INSTANTIATE_TEST_SUITE_P(Maps, RemoteConfigIgnoredTest,
                         testing::Values(IgnoredUpdate{"EmptyObject", json::object()},
                                         IgnoredUpdate{"Array", json::array({"x", "y"})},
                                         IgnoredUpdate{"Null", json(nullptr)},
                                         IgnoredUpdate{"Text", json("rc3_kept")}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
