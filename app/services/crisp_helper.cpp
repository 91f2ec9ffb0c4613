/*
 * Opens the support chat as a web page in the desktop's browser. The configured id is read anew on
 * each call, and a missing launcher or a refused URL ends in a logged warning.
 */
#include "app/services/crisp_helper.h"

#include <glib.h>

#include "app/config/config.h"
#include "app/services/log/app_logger.h"
#include "app/services/native_plugins.h"

namespace app {

std::optional<std::string> CrispHelper::websiteId() {
  std::optional<std::string> id = config("crisp_id");
  if (!id || id->empty()) return std::nullopt;
  return id;
}

std::string CrispHelper::chatUrl(const std::string& websiteId) {
  // Escaping keeps an id from altering the query: "a&b" becomes "a%26b".
  gchar* escaped = g_uri_escape_string(websiteId.c_str(), nullptr, FALSE);
  std::string url = std::string("https://go.crisp.chat/chat/embed/?website_id=") + escaped;
  g_free(escaped);
  return url;
}

void CrispHelper::open() {
  const std::optional<std::string> id = websiteId();
  if (!id) return;
  auto launcher = NativePlugins::urlLauncher();
  if (!launcher || !launcher->openUrl(chatUrl(*id))) {
    appLogger.warning("[Crisp] the live chat could not be opened in the browser");
  }
}

}  // namespace app
