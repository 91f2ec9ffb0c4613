#include "app/services/auth_token_store.h"

#include "app/platform/preferences.h"
#include "app/platform/secret_store.h"
#include "app/services/log/app_logger.h"

namespace app {

AuthTokenStore::AuthTokenStore(SecretStore& secrets, Preferences& preferences,
                               std::string secretKey)
    : secrets_(secrets), preferences_(preferences), secretKey_(std::move(secretKey)) {}

Task<std::optional<std::string>> AuthTokenStore::get() {
  if (token_) co_return token_;
  const unsigned generation = generation_;
  auto lookup = secrets_.lookup(secretKey_);
  std::optional<std::string> stored = co_await lookup;
  if (stored && stored->empty()) stored.reset();
  auto migration = moveOutOfPreferences(stored);
  stored = co_await migration;
  // A save or clear that ran while we waited is newer than what we read.
  if (generation == generation_) token_ = std::move(stored);
  co_return token_;
}

Task<std::optional<std::string>> AuthTokenStore::moveOutOfPreferences(
    std::optional<std::string> stored) {
  if (!preferences_.contains(kKey)) co_return stored;
  std::optional<std::string> legacy = preferences_.getString(kKey);
  if (legacy && legacy->empty()) legacy.reset();
  if (!stored && legacy) {
    auto storing = secrets_.store(secretKey_, *legacy);
    co_await storing;
    appLogger.info("[Auth] sign-in token moved from the preferences to the secret store");
    stored = std::move(legacy);
  }
  // The clear-text copy goes in every case, also when the secret store
  // already holds a token: it must not stay on disk.
  preferences_.remove(kKey);
  co_return stored;
}

Task<void> AuthTokenStore::save(std::string token) {
  token_ = token;
  ++generation_;
  auto storing = secrets_.store(secretKey_, std::move(token));
  co_await storing;
}

Task<void> AuthTokenStore::clear() {
  token_.reset();
  ++generation_;
  // The legacy copy goes first: a failing secret store must not keep it.
  preferences_.remove(kKey);
  auto removing = secrets_.remove(secretKey_);
  co_await removing;
}

}  // namespace app
