#pragma once
// The user's chain proxies: one JSON array in the preferences, without the
// passwords, which live in the desktop's secret store under the entry's name.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/models/chain_proxy.h"
#include "app/platform/preferences.h"
#include "app/platform/secret_store.h"
#include "app/runtime/task.h"

namespace app {

class ChainProxyStore {
 public:
  static constexpr const char* kPreferenceKey = "custom_chain_proxies";

  // Where the password of the chain proxy called `name` is kept.
  static std::string secretKeyFor(std::string_view name);

  // The stored entries in order, each with its password from the secret
  // store, or with the one older versions kept in the preferences when the
  // secret store has none.
  static Task<std::vector<ChainProxy>> load(Preferences& preferences = Preferences::instance(),
                                            SecretStore& secrets = SecretStore::instance());
  // Replaces the stored list with `proxies`: passwords into the secret store,
  // the rest into the preferences. Passwords of entries that were removed,
  // renamed or emptied leave the secret store. Raises
  // PreferencesWriteError when the list did not reach the disk.
  static Task<void> save(std::vector<ChainProxy> proxies,
                         Preferences& preferences = Preferences::instance(),
                         SecretStore& secrets = SecretStore::instance());
  // The enabled entries in JSON form, passwords included, for the
  // configuration.
  static Task<nlohmann::json> loadForConfig(Preferences& preferences = Preferences::instance(),
                                            SecretStore& secrets = SecretStore::instance());
};

}  // namespace app
