#include "app/screens/dash/settings/chat/chat_module_loader.h"

#include <dlfcn.h>
#include <gmodule.h>

#include "app/platform/paths.h"
#include "app/services/log/app_logger.h"

namespace app {

namespace {

std::optional<ChatModuleEntries> entriesOf(GModule* module, const std::string& path) {
  ChatModuleEntries entries{};
  const bool complete =
      g_module_symbol(module, "chat_view_new", reinterpret_cast<gpointer*>(&entries.newView)) &&
      g_module_symbol(module, "chat_view_reload", reinterpret_cast<gpointer*>(&entries.reload)) &&
      g_module_symbol(module, "chat_clear_data", reinterpret_cast<gpointer*>(&entries.clearData));
  if (!complete) {
    appLogger.error("[Crisp] chat module incomplete: " + path);
    return std::nullopt;
  }
  // Kept for the rest of the process: views made by it may outlive a page.
  g_module_make_resident(module);
  return entries;
}

}  // namespace

LiveChatSettings LiveChatSettings::standard() {
  return {.modulePath = besideAppLibrary("libchat_view.so"), .dataDir = supportDirectory() + "/live-chat"};
}

std::optional<ChatModuleEntries> loadChatModule(const std::string& modulePath) {
  GModule* module = g_module_open(modulePath.c_str(), G_MODULE_BIND_LOCAL);
  if (module == nullptr) {
    appLogger.error(std::string("[Crisp] chat module not loaded: ") + g_module_error());
    return std::nullopt;
  }
  return entriesOf(module, modulePath);
}

std::optional<ChatModuleEntries> loadedChatModule(const std::string& modulePath) {
  void* already = dlopen(modulePath.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (already == nullptr) return std::nullopt;
  dlclose(already);
  return loadChatModule(modulePath);
}

}  // namespace app
