#pragma once
// Named channels for calls from the app into native code. A host with a
// native side installs a handler per channel; this desktop host installs
// none, so every call fails at once as not implemented.
#include <functional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "app/runtime/task.h"

namespace app {

class NotImplementedError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class NativeChannel {
 public:
  // Answers one call. Must not be a capturing lambda that is itself a
  // coroutine (its captures die before the body runs).
  using Handler = std::function<Task<nlohmann::json>(std::string method, nlohmann::json arguments)>;

  explicit NativeChannel(std::string name) : name_(std::move(name)) {}

  // The handler's answer; its error as it is; NotImplementedError when the
  // channel has no handler.
  Task<nlohmann::json> invokeMethod(std::string method, nlohmann::json arguments = nullptr) const;

  // Installs the native side of `channel`; an empty handler removes it.
  static void setHandler(const std::string& channel, Handler handler);

 private:
  std::string name_;
};

}  // namespace app
