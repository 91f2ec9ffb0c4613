#pragma once
// The host's native plug-ins, for the services that reach the desktop without
// a widget at hand (window set-up, system proxy, opening addresses, the tray). The entry
// hands over the view's registry once; a test hands over one with fakes.
#include <memory>
#include <stdexcept>

#include "embedding/plugin_registry.h"
#include "embedding/plugins.h"

namespace app {

// A native plug-in is missing or could not do its work.
class PluginError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class NativePlugins {
 public:
  // Keeps its own copy of the registry's entries, so a plug-in stays usable
  // after the view that registered it is gone (tests build many views).
  static void use(const embedding::PluginRegistry& registry);

  // nullptr when the host registered no such plug-in.
  static std::shared_ptr<embedding::WindowControl> windowControl();
  static std::shared_ptr<embedding::SystemProxy> systemProxy();
  static std::shared_ptr<embedding::UrlLauncher> urlLauncher();
  static std::shared_ptr<embedding::Tray> tray();
};

}  // namespace app
