/*
 * Runs each native plug-in's registration on one view, filling the registry the app later reads;
 * the window manager plug-in takes its window from the view's toplevel.
 */
#include "host/plugins/plugin_registrant.h"

#include "host/plugins/screen_retriever_plugin.h"
#include "host/plugins/system_proxy_plugin.h"
#include "host/plugins/tray_plugin.h"
#include "host/plugins/url_launcher_plugin.h"
#include "host/plugins/window_manager_plugin.h"

namespace host {

void registerPlugins(embedding::AppView& view) {
  registerSystemProxyPlugin(view);
  registerScreenRetrieverPlugin(view);
  registerTrayPlugin(view);
  registerUrlLauncherPlugin(view);
  registerWindowManagerPlugin(view);
}

}  // namespace host
