#include "app/services/singbox/chain_proxy_store.h"

#include <map>
#include <set>

#include "app/models/json_read.h"
#include "app/services/singbox/stored_json_list.h"

namespace app {

std::string ChainProxyStore::secretKeyFor(std::string_view name) {
  return "chain_proxy_password:" + std::string(name);
}

Task<std::vector<ChainProxy>> ChainProxyStore::load(Preferences& preferences,
                                                    SecretStore& secrets) {
  std::vector<ChainProxy> proxies;
  for (const nlohmann::json& object : storedJsonList(preferences, kPreferenceKey)) {
    proxies.push_back(ChainProxy::fromJson(object));
  }
  for (ChainProxy& proxy : proxies) {
    auto lookup = secrets.lookup(secretKeyFor(proxy.name));
    std::optional<std::string> password = co_await lookup;
    // An empty or missing secret does not overwrite the password that came with the list entry.
    if (password && !password->empty()) proxy.password = std::move(*password);
  }
  co_return proxies;
}

Task<void> ChainProxyStore::save(std::vector<ChainProxy> proxies, Preferences& preferences,
                                 SecretStore& secrets) {
  // Names are unique by the settings page's rule; should two entries share
  // one anyway, the first password given wins for both.
  std::map<std::string, std::string> passwords;
  std::set<std::string> names;
  for (const nlohmann::json& object : storedJsonList(preferences, kPreferenceKey)) {
    names.insert(textOf(object, "name"));
  }
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const ChainProxy& proxy : proxies) {
    names.insert(proxy.name);
    if (!proxy.password.empty()) passwords.try_emplace(proxy.name, proxy.password);
    nlohmann::ordered_json stored = proxy.toJson();
    stored.erase("password");
    list.push_back(std::move(stored));
  }

  // Secrets first: the preference written without passwords must never be
  // the only copy of a list whose passwords did not reach the secret store.
  for (const auto& [name, password] : passwords) {
    auto storing = secrets.store(secretKeyFor(name), password);
    co_await storing;
  }
  preferences.setString(
      kPreferenceKey, list.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
  // A list that did not reach the disk keeps the passwords it still needs.
  auto writing = preferences.commit();
  co_await writing;
  for (const std::string& name : names) {
    if (passwords.contains(name)) continue;
    auto removing = secrets.remove(secretKeyFor(name));
    co_await removing;
  }
}

Task<nlohmann::json> ChainProxyStore::loadForConfig(Preferences& preferences,
                                                    SecretStore& secrets) {
  auto loading = load(preferences, secrets);
  const std::vector<ChainProxy> proxies = co_await loading;
  nlohmann::json enabled = nlohmann::json::array();
  for (const ChainProxy& proxy : proxies) {
    if (proxy.enabled) enabled.push_back(nlohmann::json(proxy.toJson()));
  }
  co_return enabled;
}

}  // namespace app
