#pragma once
// Credentials (the sign-in token, chain proxy passwords) in the desktop's
// secret store through the Secret Service API, under a schema named after the
// application id with one attribute, "key".
//
// When no Secret Service answers, or the keyring is locked and cannot prompt
// (it then hands back nothing for a value just stored), secrets are kept in
// memory for the rest of the process: the user signs in again next time.
// They are never written anywhere in the clear.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "app/runtime/task.h"

namespace app {

class SecretStore {
 public:
  static SecretStore& instance();

  // A store with its own memory (tests use fresh ones); the keyring is shared.
  SecretStore() = default;
  SecretStore(const SecretStore&) = delete;
  SecretStore& operator=(const SecretStore&) = delete;

  // Nothing when the key has no secret. The store must outlive its tasks.
  Task<std::optional<std::string>> lookup(std::string key);
  Task<void> store(std::string key, std::string value);
  Task<void> remove(std::string key);

  bool memoryOnly() const { return memoryOnly_; }

 private:
  void fallBackToMemory(std::string_view reason);

  bool memoryOnly_ = false;
  std::map<std::string, std::string> memory_;
};

}  // namespace app
