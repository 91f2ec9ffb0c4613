/*
 * Checks where AuthTokenStore keeps a token: it belongs in the SecretStore, one left in the
 * preferences is moved or removed, and a save or clear wins over a load under way. Each test
 * builds its store on the fixture's secrets_ and preferences_, which it can fill beforehand.
 * Results are read back through new objects or from the file on disk, so that values held in
 * memory cannot hide a missing write. Tests that depend on a real keyring are skipped without one,
 * while the others also run on the memory fallback.
 */
#include "app/services/auth_token_store.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>

#include "app/platform/preferences.h"
#include "app/platform/secret_store.h"
#include "tests/platform/temp_dir.h"
#include "tests/services/log/log_capture.h"
#include "tests/services/panel/ring_lines.h"
#include "tests/support/run_task.h"

namespace app {
namespace {

using testing_support::runToEnd;

class AuthTokenStoreTest : public test_services::LogCapture {
 protected:
  // A keyring entry outlives the process, so it is removed here. The override replaces the base
  // version, which must be called to give the logger its console back.
  void TearDown() override {
    runToEnd(secrets_.remove(key_));
    LogCapture::TearDown();
  }

  std::string preferencesPath() const { return dir_.file("preferences.json"); }

  // The preferences file as a later start would read it.
  nlohmann::json preferencesOnDisk() {
    // Changes may still be unwritten, so they are flushed before the file is read.
    runToEnd(preferences_->flush());
    gchar* contents = nullptr;
    // A file that cannot be read gives a null value, on which contains() is false, the same as for
    // a file without the key.
    if (!g_file_get_contents(preferencesPath().c_str(), &contents, nullptr, nullptr)) return {};
    nlohmann::json values = nlohmann::json::parse(contents);
    g_free(contents);
    return values;
  }

  // What a fresh secret store holds; skips the test without a keyring.
  std::optional<std::string> keyringValue() {
    // A new store has nothing in memory yet, so a value can only come from the keyring. Callers
    // ask keyringRuns() first, because without a keyring this throws.
    SecretStore fresh;
    std::optional<std::string> value = runToEnd(fresh.lookup(key_));
    if (fresh.memoryOnly()) throw std::runtime_error("no Secret Service");
    return value;
  }

  bool keyringRuns() {
    SecretStore probe;
    // The lookup comes first so that memoryOnly() reflects a real try at the keyring.
    runToEnd(probe.lookup(key_));
    return !probe.memoryOnly();
  }

  // Declared before preferences_, whose path lies in it, so the directory exists first and is
  // removed last.
  test_platform::TempDir dir_;
  // Keys of this process only, so parallel runs do not meet in the keyring.
  std::string key_ = "test.auth_token." + std::to_string(getpid());
  std::unique_ptr<Preferences> preferences_ = std::make_unique<Preferences>(preferencesPath());
  SecretStore secrets_;
};

TEST_F(AuthTokenStoreTest, LegacyPreferenceMovesIntoTheSecretStore) {
  if (!keyringRuns()) GTEST_SKIP() << "no Secret Service on the session bus";
  // The old token lies under the fixed kKey, while the secret store uses the test's own key_. The
  // two names are independent.
  preferences_->setString(AuthTokenStore::kKey, "legacy-token-5f0c2c1b");
  runToEnd(preferences_->flush());

  AuthTokenStore store(secrets_, *preferences_, key_);
  EXPECT_EQ(runToEnd(store.get()), "legacy-token-5f0c2c1b");
  EXPECT_FALSE(preferencesOnDisk().contains(AuthTokenStore::kKey));
  EXPECT_EQ(keyringValue(), "legacy-token-5f0c2c1b");
  // The move must not write the token into the log.
  EXPECT_TRUE(test_services::ringLinesWith("legacy-token-5f0c2c1b").empty());

  // The next start finds it in the secret store alone.
  Preferences reloaded(preferencesPath());
  // New objects for both places share no memory with the first store, so this token has to come
  // from what was kept outside the process.
  SecretStore freshSecrets;
  AuthTokenStore nextStart(freshSecrets, reloaded, key_);
  EXPECT_EQ(runToEnd(nextStart.get()), "legacy-token-5f0c2c1b");
}

// With "current" in the secret store and "older" in the preferences, the secret store wins and the
// older one is deleted, not moved over it.
TEST_F(AuthTokenStoreTest, LeftoverPreferenceGoesAlsoWhenTheSecretStoreHasAToken) {
  runToEnd(secrets_.store(key_, "current"));
  preferences_->setString(AuthTokenStore::kKey, "older");
  AuthTokenStore store(secrets_, *preferences_, key_);
  EXPECT_EQ(runToEnd(store.get()), "current");
  EXPECT_FALSE(preferencesOnDisk().contains(AuthTokenStore::kKey));
}

TEST_F(AuthTokenStoreTest, NothingStoredGivesNone) {
  AuthTokenStore store(secrets_, *preferences_, key_);
  EXPECT_EQ(runToEnd(store.get()), std::nullopt);
  // A load that finds nothing must not leave an empty text behind as a token.
  EXPECT_EQ(store.held(), std::nullopt);
}

TEST_F(AuthTokenStoreTest, ClearForgetsMemorySecretAndPreference) {
  AuthTokenStore store(secrets_, *preferences_, key_);
  runToEnd(store.save("to-forget"));
  // Put there by hand so that clear() finds the token in all three places.
  preferences_->setString(AuthTokenStore::kKey, "to-forget");
  runToEnd(store.clear());
  EXPECT_EQ(store.held(), std::nullopt);
  // Asks again after clearing, which would bring the token back if one of the places had been
  // missed.
  EXPECT_EQ(runToEnd(store.get()), std::nullopt);
  EXPECT_FALSE(preferencesOnDisk().contains(AuthTokenStore::kKey));
  if (keyringRuns()) EXPECT_EQ(keyringValue(), std::nullopt);
}

// A load that is still waiting for the keyring must not undo a sign-in or a
// sign-out that happened meanwhile.
TEST_F(AuthTokenStoreTest, SaveOrClearDuringALoadWins) {
  // Only the keyring answers later; the memory fallback answers at once.
  if (!keyringRuns()) GTEST_SKIP() << "no Secret Service on the session bus";
  runToEnd(secrets_.store(key_, "stored-before"));
  {
    AuthTokenStore store(secrets_, *preferences_, key_);
    // The load is started but not run to its end, and the loop does not run before the save
    // begins. The load therefore still waits for the keyring, and its late "stored-before" must
    // not replace the new token.
    Task<std::optional<std::string>> loading = store.get();
    Task<void> saving = store.save("signed-in-now");
    EXPECT_EQ(runToEnd(std::move(loading)), "signed-in-now");
    // The save has to finish before the store it works on leaves this block.
    runToEnd(std::move(saving));
    EXPECT_EQ(store.held(), "signed-in-now");
  }
  {
    // A new store with nothing in memory, while the keyring now holds "signed-in-now" from the
    // block above. The load must give none although it had a token to find.
    AuthTokenStore store(secrets_, *preferences_, key_);
    Task<std::optional<std::string>> loading = store.get();
    Task<void> clearing = store.clear();
    EXPECT_EQ(runToEnd(std::move(loading)), std::nullopt);
    runToEnd(std::move(clearing));
    EXPECT_EQ(store.held(), std::nullopt);
  }
}

}  // namespace
}  // namespace app
