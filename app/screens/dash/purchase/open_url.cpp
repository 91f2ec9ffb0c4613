/*
 * Parses the address, lets only http and https through and passes the unchanged text to the
 * launcher plug-in, throwing at the first step that fails.
 */
#include "app/screens/dash/purchase/open_url.h"

#include <glib.h>

#include <stdexcept>

#include "app/services/native_plugins.h"

namespace app {

void _openUrl(const std::string& address) {
  g_autoptr(GUri) uri = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr);
  // The scheme belongs to `uri`, and text that cannot be parsed gives null.
  const char* scheme = uri ? g_uri_get_scheme(uri) : nullptr;
  if (scheme == nullptr ||
      (g_ascii_strcasecmp(scheme, "http") != 0 && g_ascii_strcasecmp(scheme, "https") != 0)) {
    throw std::invalid_argument("not a web address");
  }
  const auto launcher = NativePlugins::urlLauncher();
  if (!launcher) throw PluginError("no plug-in opens addresses");
  if (!launcher->openUrl(address)) throw PluginError("the desktop did not open the address");
}

}  // namespace app
