// appcore's entry: everything the first frame needs, and nothing more. The
// start-up sequence itself (discovery, sign-in check) runs after the first
// frame, from StartupApp.
#include <glib.h>

#include "app/components/shell/shell.h"
#include "app/components/theme/theme.h"
#include "app/interface_language.h"
#include "app/log_routing.h"
#include "app/platform/localization.h"
#include "app/platform/preferences.h"
#include "app/platform/secret_store.h"
#include "app/services/app_services.h"
#include "app/services/native_plugins.h"
#include "app/services/theme_prefs.h"
#include "app/startup_app.h"
#include "embedding/entry_point.h"

namespace appcore {

void main(embedding::Project&, embedding::AppView& view, embedding::PluginRegistry& registry) {
  app::routeDiagnosticsToAppLogger();
  app::NativePlugins::use(registry);
  // Restores the language chosen at the last run.
  app::followInterfaceLanguage(app::Localization::instance());
  app::ThemePrefs::load();
  app::Theme::instance().attach(app::_seedColor());
  g_set_application_name(app::_appTitle().c_str());
  app::Shell::attach(view);
  // Lives as long as the process: the core and the engine run on after the
  // window is hidden, and are stopped by the exit clean-up, not by teardown.
  static auto* services = new app::AppServices(app::Preferences::instance(), app::SecretStore::instance());
  app::detach(services->tray().init());
  app::StartupApp::attach(view, *services);
}

}  // namespace appcore
