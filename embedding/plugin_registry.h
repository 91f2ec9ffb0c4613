#pragma once
// The host registers one object per native plug-in under its key; the app
// looks them up through the interfaces in plugins.h.
#include <map>
#include <memory>
#include <string>

namespace embedding {

class Plugin {
 public:
  virtual ~Plugin() = default;
};

class PluginRegistry {
 public:
  void registerPlugin(const std::string& key, std::shared_ptr<Plugin> plugin);

  // The plug-in under `key` as interface T, or nullptr when none is registered.
  template <class T>
  std::shared_ptr<T> lookup(const std::string& key) const {
    auto it = plugins_.find(key);
    return it == plugins_.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
  }

 private:
  std::map<std::string, std::shared_ptr<Plugin>> plugins_;
};

}  // namespace embedding
