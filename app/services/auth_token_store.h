#pragma once
// The sign-in token: held in memory once loaded or saved, persisted in the
// desktop's secret store. A token that an earlier installation kept in the
// preferences is moved into the secret store on first read.
#include <optional>
#include <string>

#include "app/runtime/task.h"

namespace app {

class Preferences;
class SecretStore;

class AuthTokenStore {
 public:
  // Where both the secret and the legacy preference live.
  static constexpr const char* kKey = "auth_token";

  // `secretKey` names the entry in the secret store (tests use their own).
  AuthTokenStore(SecretStore& secrets, Preferences& preferences, std::string secretKey = kKey);
  AuthTokenStore(const AuthTokenStore&) = delete;
  AuthTokenStore& operator=(const AuthTokenStore&) = delete;

  // The token in memory, else the stored one (moved from the preferences
  // first when it is only there; a leftover preference is removed in any
  // case); none when there is none. The store must outlive its tasks.
  Task<std::optional<std::string>> get();
  Task<void> save(std::string token);
  // Forgets the token in memory, in the secret store and in the preferences.
  Task<void> clear();

  // What requests carry: only the token in memory, never a store read.
  const std::optional<std::string>& held() const { return token_; }

 private:
  // `stored` (the secret store's token), or the preference's when the
  // secret store had none; the preference is removed either way.
  Task<std::optional<std::string>> moveOutOfPreferences(std::optional<std::string> stored);

  SecretStore& secrets_;
  Preferences& preferences_;
  std::string secretKey_;
  std::optional<std::string> token_;
  // Bumped by save and clear, so a read that finishes after them is dropped.
  unsigned generation_ = 0;
};

}  // namespace app
