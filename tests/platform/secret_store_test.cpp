/*
 * Checks that SecretStore keeps values in the Secret Service and falls back to memory when that
 * cannot be used. The keyring tests share the session's service, are skipped without one, and read
 * values back through a second store that has nothing in memory. The two fallback tests run in
 * child processes, because they change the bus address of the whole process. There the parent
 * checks the exit code and that the warning was printed exactly once.
 */
#include "app/platform/secret_store.h"

#include <gio/gio.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "app/platform/paths.h"
#include "tests/platform/child_checks.h"
#include "tests/platform/private_secret_service.h"
#include "tests/platform/temp_dir.h"

namespace app {
namespace {

using test_platform::ChildChecks;
using test_platform::finish;

// Whether a Secret Service runs on this session bus (scripts/test starts
// gnome-keyring in the test session); the sync D-Bus call is test-only.
bool secretServiceRuns() {
  // Checked first because GLib may otherwise look for a bus elsewhere or try to start one.
  if (g_getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) return false;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) return false;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"),
      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  g_object_unref(bus);
  if (reply == nullptr) return false;
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned;
}

// Keys of this process only, so parallel runs do not meet in the keyring.
std::string uniqueKey(const std::string& name) {
  return "test." + name + "." + std::to_string(getpid());
}

class SecretStoreKeyringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp() also keeps the test body from running.
    if (!secretServiceRuns()) GTEST_SKIP() << "no Secret Service on the session bus";
  }
  // What a later start of the program, with nothing in memory, would read.
  static std::optional<std::string> readFresh(const std::string& key) {
    SecretStore fresh;
    auto value = finish(fresh.lookup(key));
    // Nothing found could also mean that the keyring failed, so the fresh store must not have gone
    // over to memory.
    EXPECT_FALSE(fresh.memoryOnly());
    return value;
  }
};

struct SecretCase {
  std::string name;
  std::string value;
};

void PrintTo(const SecretCase& c, std::ostream* out) {
  *out << c.name;
}

class SecretStoreValueTest : public SecretStoreKeyringTest,
                             public ::testing::WithParamInterface<SecretCase> {};

TEST_P(SecretStoreValueTest, ValueComesBackFromTheKeyringUnchanged) {
  const std::string key = uniqueKey("value");
  SecretStore store;
  finish(store.store(key, GetParam().value));
  EXPECT_FALSE(store.memoryOnly());
  EXPECT_EQ(readFresh(key), GetParam().value);
  // The session's keyring outlives the test, so the entry is taken out again.
  finish(store.remove(key));
}

// The values cover quotes, a dollar sign, a tab, several scripts, 4096 characters and a single
// space, which must not be trimmed away.
INSTANTIATE_TEST_SUITE_P(
    Values, SecretStoreValueTest,
    ::testing::Values(SecretCase{"Token", "5fa10e29fe49162ecc10fd6b52a76f1d"},
                      SecretCase{"Unicode", "pässwörd 密码 パスワード \"quoted\" 'single' $HOME\t"},
                      SecretCase{"Long", std::string(4096, 'x')}, SecretCase{"Space", " "}),
    [](const auto& info) { return info.param.name; });

TEST_F(SecretStoreKeyringTest, OverwriteRemoveAndKeysStayApart) {
  const std::string token = uniqueKey("token");
  const std::string chain = uniqueKey("chain");
  SecretStore store;
  finish(store.store(token, "first"));
  finish(store.store(chain, "chain secret"));
  // The second value replaces the first under the same key. The other key is read afterwards to
  // show that it was not overwritten with it.
  finish(store.store(token, "second"));
  EXPECT_EQ(readFresh(token), "second");
  EXPECT_EQ(readFresh(chain), "chain secret");

  finish(store.remove(token));
  EXPECT_EQ(readFresh(token), std::nullopt);
  // The store that did the removal must have forgotten the value as well, not just the keyring.
  EXPECT_EQ(finish(store.lookup(token)), std::nullopt);
  EXPECT_EQ(readFresh(chain), "chain secret");
  finish(store.remove(chain));
  finish(store.remove(chain));  // removing what is gone is not a failure
  EXPECT_FALSE(store.memoryOnly());
}

TEST_F(SecretStoreKeyringTest, UnknownKeyIsNothingAndKeepsTheKeyring) {
  SecretStore store;
  // A key that was never stored is an ordinary answer and must not be taken for a failing service.
  EXPECT_EQ(finish(store.lookup(uniqueKey("never stored"))), std::nullopt);
  EXPECT_FALSE(store.memoryOnly());
}

// True when `needle` appears in a file below `dir`.
bool foundInFilesBelow(const std::string& dir, const std::string& needle) {
  GDir* handle = g_dir_open(dir.c_str(), 0, nullptr);
  // A folder that is missing or cannot be opened counts as holding nothing.
  if (handle == nullptr) return false;
  bool found = false;
  while (const gchar* name = g_dir_read_name(handle)) {
    const std::string path = dir + "/" + name;
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
      // Once the text has been found the remaining entries are still listed, but no longer opened.
      found = found || foundInFilesBelow(path, needle);
    } else if (auto contents = test_platform::readFile(path)) {
      found = found || contents->find(needle) != std::string::npos;
    }
  }
  g_dir_close(handle);
  return found;
}

TEST_F(SecretStoreKeyringTest, SecretIsNotWrittenInTheClear) {
  const std::string key = uniqueKey("clear");
  // The process id in the key makes the text unique, so a match could not stem from another run.
  const std::string secret = "needle-" + uniqueKey("in the keyring files");
  SecretStore store;
  finish(store.store(key, secret));
  const std::string keyrings = std::string(g_get_user_data_dir()) + "/keyrings";
  // Looks in the program's own folder and in the one where gnome-keyring keeps its files under the
  // user data folder.
  for (const std::string& dir : {supportDirectory(), keyrings}) {
    EXPECT_FALSE(foundInFilesBelow(dir, secret)) << dir;
  }
  finish(store.remove(key));
}

MATCHER_P(ContainsOnce, text, "contains \"" + std::string(text) + "\" exactly once") {
  const std::string needle(text);
  const auto first = arg.find(needle);
  // The second search starts one character after the first match, so even an overlapping repeat
  // would be noticed.
  return first != std::string::npos && arg.find(needle, first + 1) == std::string::npos;
}

// The session bus cannot be reached: every operation must still work, from
// memory, and the user is told once, not at every call.
[[noreturn]] void checkMemoryFallbackWithoutABus() {
  // Set before the store is first used, because GLib shares one session bus connection within a
  // process and would not look at the variable again.
  g_setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", TRUE);
  ChildChecks checks;
  SecretStore store;
  // The first call already meets the missing bus and must answer with nothing instead of failing.
  checks.expect(!finish(store.lookup("token")), "found a token before storing one");
  finish(store.store("token", "kept in memory"));
  checks.expect(store.memoryOnly(), "does not report memory-only mode");
  checks.expect(finish(store.lookup("token")) == "kept in memory", "lost the stored token");
  // Two keys are in memory from here on, so replacing or removing one can be seen to leave the
  // other alone.
  finish(store.store("chain", "chain secret"));
  finish(store.store("token", "replaced"));
  checks.expect(finish(store.lookup("token")) == "replaced", "kept the old token");
  finish(store.remove("token"));
  checks.expect(!finish(store.lookup("token")), "token still there after removal");
  checks.expect(finish(store.lookup("chain")) == "chain secret", "removal took another key");
  checks.exitWithResult();
}

TEST(SecretStoreWithoutSecretService, KeepsSecretsInMemoryAndWarnsOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // gtest matches this against what the child wrote to standard error. Several operations run
  // there, so a warning at each call would break the match.
  EXPECT_EXIT(checkMemoryFallbackWithoutABus(), ::testing::ExitedWithCode(0),
              ContainsOnce("no usable Secret Service"));
}

bool hasProgram(const char* name) {
  gchar* path = g_find_program_in_path(name);
  g_free(path);
  return path != nullptr;
}

// A keyring that is locked and cannot ask for its password (no display)
// answers lookups with nothing and refuses to store. The new token must live
// on in memory instead of being lost.
[[noreturn]] void checkMemoryFallbackWithALockedKeyring() {
  ChildChecks checks;
  {
    // The inner block ends before exitWithResult(), which leaves the process without running
    // destructors. That way the daemons are stopped and their folder is removed first.
    test_platform::PrivateSecretService session;
    checks.expect(session.running(), "the private keyring did not start");
    if (session.running()) {
      // A store that works before the lock proves that the keyring was usable, so the later
      // fallback must come from the lock.
      SecretStore unlocked;
      finish(unlocked.store("token", "stored while unlocked"));
      checks.expect(!unlocked.memoryOnly(), "the unlocked keyring was not used");
      checks.expect(session.lockAll(), "could not lock the keyring");

      // A second store is needed, since the first one has already used the keyring while it was
      // open.
      SecretStore store;
      // The value stored above is still in the keyring, but a lookup cannot tell a locked entry
      // from a missing one. The refusal to store is what reveals the lock.
      checks.expect(!finish(store.lookup("token")), "a locked keyring gave out a secret");
      finish(store.store("token", "signed in again"));
      checks.expect(store.memoryOnly(), "the locked keyring was not noticed");
      // The answer must be the new value from memory, not the older one that stays locked in the
      // keyring.
      checks.expect(finish(store.lookup("token")) == "signed in again", "lost the new token");
    }
  }
  checks.exitWithResult();
}

TEST(SecretStoreWithLockedKeyring, KeepsNewSecretsInMemoryAndWarnsOnce) {
  // Checked before the child starts, so a machine without these programs skips the test instead of
  // failing it.
  if (!hasProgram("dbus-daemon") || !hasProgram("gnome-keyring-daemon")) {
    GTEST_SKIP() << "needs dbus-daemon and gnome-keyring-daemon";
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(checkMemoryFallbackWithALockedKeyring(), ::testing::ExitedWithCode(0),
              ContainsOnce("no usable Secret Service"));
}

}  // namespace
}  // namespace app
