#pragma once
// The desktop's browser, as the url launcher plug-in reaches it: the
// addresses the screens asked it to open. While a LauncherInstalled lives,
// the app's plug-ins reach this one.
#include <memory>
#include <string>
#include <vector>

#include "app/services/native_plugins.h"
#include "embedding/plugin_registry.h"
#include "embedding/plugins.h"

namespace screen_test {

class RecordingLauncher final : public embedding::UrlLauncher {
 public:
  bool openUrl(const std::string& url) override {
    opened.push_back(url);
    return true;
  }
  std::vector<std::string> opened;
};

struct LauncherInstalled {
  LauncherInstalled() {
    embedding::PluginRegistry registry;
    registry.registerPlugin(embedding::kUrlLauncherKey, launcher);
    app::NativePlugins::use(registry);
  }
  ~LauncherInstalled() { app::NativePlugins::use(embedding::PluginRegistry{}); }
  LauncherInstalled(const LauncherInstalled&) = delete;
  LauncherInstalled& operator=(const LauncherInstalled&) = delete;

  std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
};

}  // namespace screen_test
