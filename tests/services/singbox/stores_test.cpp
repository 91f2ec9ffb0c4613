// The routing rule and chain proxy stores on a preferences file of their own
// and the session's keyring (scripts/test runs one). Chain proxy names carry
// the process id, so parallel runs never meet in the shared keyring.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/platform/preferences.h"
#include "app/platform/secret_store.h"
#include "app/services/singbox/chain_proxy_store.h"
#include "app/services/singbox/routing_rule_store.h"
#include "tests/platform/temp_dir.h"
#include "tests/support/run_task.h"

namespace app {

// GoogleTest finds PrintTo through the namespace of the printed type, so both overloads stand in
// app and not in the unnamed namespace below. A failed comparison then shows JSON rather than raw
// bytes.
static void PrintTo(const RoutingRule& rule, std::ostream* out) {
  *out << rule.toJson().dump();
}

static void PrintTo(const ChainProxy& proxy, std::ostream* out) {
  *out << proxy.toJson().dump();
}

namespace {

using nlohmann::json;
using testing_support::runToEnd;

class StoreTest : public ::testing::Test {
 protected:
  // The last write must land before the folder goes.
  void TearDown() override { runToEnd(preferences_->flush()); }

  std::string preferencesPath() const { return dir_.file("preferences.json"); }

  // The preferences as the next start reads them from disk.
  Preferences& reopened() {
    // Pending writes are flushed first, or the new object would read an older file. The previous
    // object is destroyed by the assignment, so a reference taken before this call must not be
    // used afterwards.
    runToEnd(preferences_->flush());
    preferences_ = std::make_unique<Preferences>(preferencesPath());
    return *preferences_;
  }

  // Reads through a fresh object, so the text comes from disk. A missing key and a stored empty
  // text both give an empty string.
  std::string storedText(const char* key) { return reopened().getString(key).value_or(""); }

  // The order of these two members matters: the preferences take their path from the folder when
  // they are created, and being declared last they are destroyed before it.
  test_platform::TempDir dir_;
  std::unique_ptr<Preferences> preferences_ = std::make_unique<Preferences>(preferencesPath());
};

// No value means that the key is never written, which differs from writing an empty text.
struct CorruptCase {
  std::string name;
  std::optional<std::string> stored;
};

class StoredTextTest : public StoreTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(StoredTextTest, UnusableTextLoadsAsNothing) {
  if (GetParam().stored) {
    // The same text goes under both keys, because both stores must treat unusable content as an
    // empty list instead of throwing.
    preferences_->setString(RoutingRuleStore::kPreferenceKey, *GetParam().stored);
    preferences_->setString(ChainProxyStore::kPreferenceKey, *GetParam().stored);
  }
  SecretStore secrets;
  EXPECT_TRUE(runToEnd(RoutingRuleStore::load(*preferences_)).empty());
  EXPECT_TRUE(runToEnd(ChainProxyStore::load(*preferences_, secrets)).empty());
}

// The cases cover a missing key, empty text, an object where an array belongs, JSON cut off in the
// middle, and an array whose four elements are all skipped because none is an object.
INSTANTIATE_TEST_SUITE_P(Stores, StoredTextTest,
                         ::testing::Values(CorruptCase{"missing", std::nullopt},
                                           CorruptCase{"empty", ""},
                                           CorruptCase{"object", R"({"type":"domain"})"},
                                           CorruptCase{"notJson", "[{\"type\":"},
                                           CorruptCase{"onlyNonObjects", R"([1,"x",null,[]])"}),
                         [](const auto& info) { return info.param.name; });

TEST_F(StoreTest, RoutingRulesRoundTripInOrderWithFixedKeys) {
  const std::vector<RoutingRule> rules = {{"domain_suffix", "a.cn\nb.cn", "home", "direct", true},
                                          {"ip_cidr", "10.0.0.0/8", "", "block", false},
                                          {"geoip", "cn", "kept though unused", "proxy", true}};
  runToEnd(RoutingRuleStore::save(rules, *preferences_));

  // Comparing the literal text pins the key names and their order as well as the values. Inside a
  // raw string \n is a backslash and an n, just as JSON writes the line break in the first rule's
  // value.
  EXPECT_EQ(
      storedText(RoutingRuleStore::kPreferenceKey),
      R"([{"type":"domain_suffix","value":"a.cn\nb.cn","comment":"home","outbound":"direct","enabled":true},)"
      R"({"type":"ip_cidr","value":"10.0.0.0/8","comment":"","outbound":"block","enabled":false},)"
      R"({"type":"geoip","value":"cn","comment":"kept though unused","outbound":"proxy","enabled":true}])");
  EXPECT_EQ(runToEnd(RoutingRuleStore::load(*preferences_)), rules);
  // The configuration receives two of the three rules: the ip_cidr rule is disabled and drops out,
  // while load above still returns it.
  EXPECT_EQ(
      runToEnd(RoutingRuleStore::loadForConfig(*preferences_)),
      json::parse(
          R"([{"type":"domain_suffix","value":"a.cn\nb.cn","comment":"home","outbound":"direct","enabled":true},
                            {"type":"geoip","value":"cn","comment":"kept though unused","outbound":"proxy","enabled":true}])"));
}

TEST_F(StoreTest, RoutingRulesSkipNonObjectsAndReadLeniently) {
  // The missing comment becomes empty, the unknown outbound "reject" falls back to "proxy", and
  // "false" is a string and not a boolean, so enabled takes its default of true. The 7 is no
  // object and is dropped, leaving one rule.
  preferences_->setString(
      RoutingRuleStore::kPreferenceKey,
      R"([{"type":"domain","value":"x.com","outbound":"reject","enabled":"false"},7])");
  EXPECT_EQ(runToEnd(RoutingRuleStore::load(*preferences_)),
            std::vector<RoutingRule>({{"domain", "x.com", "", "proxy", true}}));
}

TEST_F(StoreTest, SavingOverwritesCorruptText) {
  preferences_->setString(RoutingRuleStore::kPreferenceKey, "{broken");
  runToEnd(RoutingRuleStore::save({{"domain", "x.com", "", "proxy", true}}, *preferences_));
  // Reading through reopened preferences shows that the repaired text reached the disk.
  EXPECT_EQ(runToEnd(RoutingRuleStore::load(reopened())).size(), 1u);
}

// A save that cannot reach the disk (a read-only or missing support
// folder) raises, so the settings pages never report it as kept.
TEST_F(StoreTest, SaveThatCannotReachTheDiskRaises) {
  Preferences unwritable(dir_.file("no such folder/preferences.json"));
  SecretStore secrets;
  EXPECT_THROW(runToEnd(RoutingRuleStore::save({{"domain", "x.com", "", "proxy", true}}, unwritable)),
               PreferencesWriteError);
  EXPECT_THROW(runToEnd(ChainProxyStore::save({{"office", "socks", "192.0.2.7", 1080, "", "", "HK", true}},
                                              unwritable, secrets)),
               PreferencesWriteError);
}

class ChainProxyStoreTest : public StoreTest {
 protected:
  void SetUp() override {
    SecretStore probe;
    // The lookup comes first because memoryOnly is asked about a store that has already tried to
    // reach the keyring. The entry itself need not exist.
    runToEnd(probe.lookup(ChainProxyStore::secretKeyFor(name("probe"))));
    // Without a keyring these tests could not show what a later start would find. Skipping here
    // leaves out the test body, but TearDown still runs.
    if (probe.memoryOnly()) GTEST_SKIP() << "no Secret Service on the session bus";
  }

  void TearDown() override {
    // Goes through every name handed out, including those never stored, so that nothing stays
    // behind in the shared keyring even when a test fails halfway.
    for (const std::string& used : used_) {
      runToEnd(secrets_.remove(ChainProxyStore::secretKeyFor(used)));
    }
    StoreTest::TearDown();
  }

  // A chain proxy name of this test and process.
  std::string name(const std::string& base) {
    std::string unique = "test " + base + " " + std::to_string(getpid());
    // Asking for a name also registers it for the clean-up, so any entry a test stores should get
    // its name from here. The same base gives the same name within one process.
    used_.push_back(unique);
    return unique;
  }

  // What a later start finds in the keyring.
  std::optional<std::string> keyringPassword(const std::string& proxyName) {
    // A new store object has nothing remembered from secrets_, so a password found here must have
    // come from the keyring.
    SecretStore fresh;
    return runToEnd(fresh.lookup(ChainProxyStore::secretKeyFor(proxyName)));
  }

  // The values follow the order of the struct's fields: name, type, server, port, user name,
  // password, detour and enabled.
  ChainProxy proxy(const std::string& proxyName, const std::string& password) {
    return {proxyName, "socks", "192.0.2.7", 1080, "user", password, "HK 01", true};
  }

  SecretStore secrets_;
  std::vector<std::string> used_;
};

TEST_F(ChainProxyStoreTest, PasswordGoesToTheSecretStoreNotThePreferences) {
  const std::vector<ChainProxy> proxies = {proxy(name("office"), "pa55-word-31f9"),
                                           proxy(name("open"), "")};
  runToEnd(ChainProxyStore::save(proxies, *preferences_, secrets_));

  const std::string stored = storedText(ChainProxyStore::kPreferenceKey);
  // Neither the password nor even its key may appear in the file. The stored text is printed if
  // this fails.
  EXPECT_EQ(stored.find("pa55-word-31f9"), std::string::npos) << stored;
  EXPECT_EQ(stored.find("\"password\""), std::string::npos) << stored;
  // Both sides pass through json, which sorts its keys, so this compares the set of fields and
  // their values but not their order in the file.
  EXPECT_EQ(json::parse(stored)[0].dump(),
            json::parse(R"({"name":")" + proxies[0].name +
                        R"(","type":"socks","server":"192.0.2.7","port":1080,"username":"user",)"
                        R"("detour":"HK 01","enabled":true})")
                .dump());

  // A new store and reopened preferences stand for the next start. The password must be joined to
  // its entry again, and the entry without one must come back with an empty password.
  SecretStore nextStart;
  EXPECT_EQ(runToEnd(ChainProxyStore::load(reopened(), nextStart)), proxies);
}

TEST_F(ChainProxyStoreTest, OlderPlainPasswordIsUsedThenMovedAtTheNextSave) {
  const std::string legacy = name("legacy");
  const std::string both = name("both");
  // This entry has a password in both places with different values, which shows which of them
  // wins. The other one has only the plain text.
  runToEnd(secrets_.store(ChainProxyStore::secretKeyFor(both), "from-keyring"));
  preferences_->setString(ChainProxyStore::kPreferenceKey,
                          R"([{"name":")" + legacy +
                              R"(","server":"s","port":1,"password":"old-plain"},)"
                              R"({"name":")" +
                              both + R"(","server":"s","port":2,"password":"stale-plain"}])");

  const std::vector<ChainProxy> loaded = runToEnd(ChainProxyStore::load(*preferences_, secrets_));
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0].password, "old-plain");
  // The keyring takes precedence; the plain text serves only where the keyring has nothing.
  EXPECT_EQ(loaded[1].password, "from-keyring");

  runToEnd(ChainProxyStore::save(loaded, *preferences_, secrets_));
  // Both old values contain "plain" and the names do not, so one search covers the two entries.
  EXPECT_EQ(storedText(ChainProxyStore::kPreferenceKey).find("plain"), std::string::npos);
  EXPECT_EQ(keyringPassword(legacy), "old-plain");
}

TEST_F(ChainProxyStoreTest, NoPasswordLingersForRemovedRenamedOrEmptiedEntries) {
  const std::string removed = name("removed");
  const std::string renamed = name("renamed");
  const std::string emptied = name("emptied");
  const std::string newName = name("new name");
  runToEnd(ChainProxyStore::save({proxy(removed, "r"), proxy(renamed, "n"), proxy(emptied, "e")},
                                 *preferences_, secrets_));
  // Makes sure that there was something to delete; otherwise the missing entries below would prove
  // nothing.
  ASSERT_EQ(keyringPassword(removed), "r");

  // Three changes in one save: the first entry is gone, the second has a new name with the same
  // password, and the third keeps its name but loses its password. Only the new name may still
  // have a secret.
  runToEnd(
      ChainProxyStore::save({proxy(newName, "n"), proxy(emptied, "")}, *preferences_, secrets_));
  EXPECT_EQ(keyringPassword(removed), std::nullopt);
  EXPECT_EQ(keyringPassword(renamed), std::nullopt);
  EXPECT_EQ(keyringPassword(emptied), std::nullopt);
  EXPECT_EQ(keyringPassword(newName), "n");
  const std::vector<ChainProxy> loaded = runToEnd(ChainProxyStore::load(*preferences_, secrets_));
  ASSERT_EQ(loaded.size(), 2u);
  // The emptied entry comes second in the saved list and must not regain its old password.
  EXPECT_EQ(loaded[1].password, "");
}

TEST_F(ChainProxyStoreTest, ConfigurationGetsTheEnabledEntriesWithPasswords) {
  ChainProxy off = proxy(name("off"), "x");
  off.enabled = false;
  const ChainProxy on = proxy(name("on"), "on-pass");
  // The disabled entry is saved along with the other; it is left out only when the list for the
  // configuration is built.
  runToEnd(ChainProxyStore::save({off, on}, *preferences_, secrets_));

  SecretStore nextStart;
  const json forConfig = runToEnd(ChainProxyStore::loadForConfig(reopened(), nextStart));
  // The array holds exactly one element, and it must equal the enabled entry's own JSON, though
  // the entry was rebuilt from disk and keyring.
  EXPECT_EQ(forConfig, json::array({json(on.toJson())}));
}

}  // namespace
}  // namespace app
