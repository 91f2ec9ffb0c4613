#include "app/components/html_view_module.h"

#include <string_view>

#include "app/platform/paths.h"
#include "app/services/log/app_logger.h"
#include "app/services/module_entries.h"
#include "app/services/native_plugins.h"

namespace app {

namespace {

std::string& chosenPath() {
  static std::string path;
  return path;
}

// One attempt per path: a missing module is reported once, not at every
// notice shown.
struct Attempt {
  std::string path;
  std::optional<HtmlViewEntries> entries;
};

std::optional<Attempt>& lastAttempt() {
  static std::optional<Attempt> attempt;
  return attempt;
}

std::optional<HtmlViewEntries> load(const std::string& path) {
  HtmlViewEntries entries{};
  if (!openModuleEntries(path,
                         {{"html_view_new", reinterpret_cast<gpointer*>(&entries.newView)},
                          {"html_view_set_base_css", reinterpret_cast<gpointer*>(&entries.setBaseCss)},
                          {"html_view_height_for_width", reinterpret_cast<gpointer*>(&entries.heightForWidth)}},
                         "[Html] HTML view module")) {
    return std::nullopt;
  }
  return entries;
}

// Panel texts may link anywhere; only web pages and mail go to the desktop,
// never local files or programs' own schemes.
bool openable(const char* url) {
  const char* scheme = g_uri_peek_scheme(url);
  if (scheme == nullptr) return false;
  const std::string_view name(scheme);
  return name == "http" || name == "https" || name == "mailto";
}

}  // namespace

std::optional<HtmlViewEntries> HtmlViewModule::entries() {
  const std::string where = path();
  auto& attempt = lastAttempt();
  if (!attempt || attempt->path != where) attempt = Attempt{where, load(where)};
  return attempt->entries;
}

void HtmlViewModule::useModuleAt(std::string path) {
  chosenPath() = std::move(path);
}

std::string HtmlViewModule::path() {
  if (chosenPath().empty()) chosenPath() = besideAppLibrary("libhtml_view.so");
  return chosenPath();
}

void openPanelLink(const char* url) {
  if (!openable(url)) {
    appLogger.warning("[Html] a link that is not a web or mail address was not opened");
    return;
  }
  auto launcher = NativePlugins::urlLauncher();
  if (!launcher || !launcher->openUrl(url)) {
    appLogger.warning("[Html] the link could not be opened in the browser");
  }
}

}  // namespace app
