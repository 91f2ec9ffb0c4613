#include "app/services/native_plugins.h"

namespace app {

namespace {
embedding::PluginRegistry& current() {
  static embedding::PluginRegistry registry;
  return registry;
}
}  // namespace

void NativePlugins::use(const embedding::PluginRegistry& registry) {
  // Replaces the whole registry, so entries from an earlier call do not linger.
  current() = registry;
}

std::shared_ptr<embedding::WindowControl> NativePlugins::windowControl() {
  return current().lookup<embedding::WindowControl>(embedding::kWindowManagerKey);
}

std::shared_ptr<embedding::SystemProxy> NativePlugins::systemProxy() {
  return current().lookup<embedding::SystemProxy>(embedding::kSystemProxyKey);
}

std::shared_ptr<embedding::UrlLauncher> NativePlugins::urlLauncher() {
  return current().lookup<embedding::UrlLauncher>(embedding::kUrlLauncherKey);
}

std::shared_ptr<embedding::Tray> NativePlugins::tray() {
  return current().lookup<embedding::Tray>(embedding::kTrayKey);
}

}  // namespace app
