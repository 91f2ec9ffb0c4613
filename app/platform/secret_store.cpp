/*
 * Keeps secrets in the Secret Service through libsecret's asynchronous calls, with a map in memory
 * as the substitute. Each operation tries the service first; the first error, or a stored value
 * that cannot be read back, sets memoryOnly_, and from then on the service is no longer called.
 * The flag is never reset, so the switch lasts as long as the store object.
 */
#include "app/platform/secret_store.h"

#include <libsecret/secret.h>

#include "app/platform/paths.h"
#include "app/runtime/gio_async.h"

namespace app {
namespace {

constexpr const char* kKeyAttribute = "key";

// Both objects are static because the schema points at the characters of `name` and is itself
// handed out by pointer. The entry with a null name ends the attribute list.
const SecretSchema* schema() {
  static const std::string name(kApplicationId);
  static const SecretSchema shared = {
      name.c_str(),
      SECRET_SCHEMA_NONE,
      {{kKeyAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
  };
  return &shared;
}

// The message of a GError from libsecret, which is freed.
std::string takeMessage(GError* error) {
  std::string message(error->message);
  g_error_free(error);
  return message;
}

}  // namespace

SecretStore& SecretStore::instance() {
  static SecretStore shared;
  return shared;
}

// Only the first reason is logged; later calls return at once.
void SecretStore::fallBackToMemory(std::string_view reason) {
  if (memoryOnly_) return;
  memoryOnly_ = true;
  const std::string why(reason);
  g_warning(
      "[SecretStore] no usable Secret Service (%s); credentials are kept in memory only "
      "until the program exits",
      why.c_str());
}

Task<std::optional<std::string>> SecretStore::lookup(std::string key) {
  if (!memoryOnly_) {
    // Capturing by reference works because `key` lives in the coroutine, which is suspended until
    // the call completes. The final null ends the attribute list.
    auto start = [&](GAsyncReadyCallback done, gpointer data) {
      secret_password_lookup(schema(), nullptr, done, data, kKeyAttribute, key.c_str(), nullptr);
    };
    auto pending = gioAsync(start);
    AsyncResultPtr result = co_await pending;
    GError* error = nullptr;
    gchar* found = secret_password_lookup_finish(result.get(), &error);
    // The error, not a null result, marks a failure: null without an error means that the service
    // has no such secret.
    if (error == nullptr) {
      if (found == nullptr) co_return std::nullopt;
      std::string value(found);
      secret_password_free(found);  // wipes the copy libsecret made
      co_return value;
    }
    fallBackToMemory(takeMessage(error));
  }
  // Reached when the store was already memory-only or has just become so above, so a failing
  // service looks like an absent key unless this store holds the value itself.
  auto it = memory_.find(key);
  if (it == memory_.end()) co_return std::nullopt;
  co_return it->second;
}

Task<void> SecretStore::store(std::string key, std::string value) {
  if (!memoryOnly_) {
    const std::string label = std::string(kApplicationId) + " " + key;
    auto start = [&](GAsyncReadyCallback done, gpointer data) {
      secret_password_store(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(),
                            nullptr, done, data, kKeyAttribute, key.c_str(), nullptr);
    };
    auto pending = gioAsync(start);
    AsyncResultPtr result = co_await pending;
    GError* error = nullptr;
    if (!secret_password_store_finish(result.get(), &error)) {
      fallBackToMemory(takeMessage(error));
    } else {
      // gnome-keyring refuses to store into a locked collection it cannot
      // unlock, but a service may also accept the call and keep nothing;
      // only reading the value back tells.
      auto readBack = lookup(key);
      const std::optional<std::string> kept = co_await readBack;
      if (kept) co_return;
      fallBackToMemory("the keyring did not keep a stored value; it may be locked");
    }
  }
  // Reached whenever the service has not been shown to hold the value, so the secret stays usable
  // in this process. An older value under the key is replaced.
  memory_.insert_or_assign(std::move(key), std::move(value));
}

Task<void> SecretStore::remove(std::string key) {
  // Erased before the service is asked, so the copy in memory is gone whatever the call returns.
  memory_.erase(key);
  if (memoryOnly_) co_return;
  auto start = [&](GAsyncReadyCallback done, gpointer data) {
    secret_password_clear(schema(), nullptr, done, data, kKeyAttribute, key.c_str(), nullptr);
  };
  auto pending = gioAsync(start);
  AsyncResultPtr result = co_await pending;
  GError* error = nullptr;
  // The return value only tells whether something was removed. A key without a secret is no error
  // and must not trigger the switch to memory.
  secret_password_clear_finish(result.get(), &error);
  if (error != nullptr) fallBackToMemory(takeMessage(error));
}

}  // namespace app
