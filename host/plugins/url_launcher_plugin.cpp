#include "host/plugins/url_launcher_plugin.h"

#include <gtk/gtk.h>

#include <memory>

namespace host {

bool UrlLauncherPlugin::openUrl(const std::string& url) {
  // A launch context of the display gives the handler startup notification
  // and the right screen.
  g_autoptr(GAppLaunchContext) context = nullptr;
  if (GdkDisplay* display = gdk_display_get_default()) {
    context = G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display));
  }
  g_autoptr(GError) error = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), context, &error)) {
    g_warning("[UrlLauncher] cannot open %s: %s", url.c_str(), error->message);
    return false;
  }
  return true;
}

void registerUrlLauncherPlugin(embedding::AppView& view) {
  view.registry().registerPlugin(embedding::kUrlLauncherKey, std::make_shared<UrlLauncherPlugin>());
}

}  // namespace host
