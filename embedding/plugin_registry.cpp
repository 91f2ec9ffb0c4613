/*
 * Keeps plug-ins by key; registering a key again replaces the earlier object.
 */
#include "embedding/plugin_registry.h"

namespace embedding {

void PluginRegistry::registerPlugin(const std::string& key, std::shared_ptr<Plugin> plugin) {
  plugins_[key] = std::move(plugin);
}

}  // namespace embedding
