#include "host/plugins/url_launcher_plugin.h"

#include <gtk/gtk.h>

#include <memory>
#include <string>

namespace host {
namespace {

// Payment and sign-in links carry tokens in their path and query: a log
// line names only where the address points.
std::string schemeAndHost(const std::string& url) {
  g_autoptr(GUri) uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (uri == nullptr) return "an address that does not parse";
  const char* host = g_uri_get_host(uri);
  return std::string(g_uri_get_scheme(uri)) + "://" + (host ? host : "");
}

}  // namespace

bool UrlLauncherPlugin::openUrl(const std::string& url) {
  // A launch context of the display gives the handler startup notification
  // and the right screen.
  g_autoptr(GAppLaunchContext) context = nullptr;
  if (GdkDisplay* display = gdk_display_get_default()) {
    context = G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display));
  }
  g_autoptr(GError) error = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), context, &error)) {
    g_warning("[UrlLauncher] cannot open %s: %s", schemeAndHost(url).c_str(), error->message);
    return false;
  }
  return true;
}

void registerUrlLauncherPlugin(embedding::AppView& view) {
  view.registry().registerPlugin(embedding::kUrlLauncherKey, std::make_shared<UrlLauncherPlugin>());
}

}  // namespace host
