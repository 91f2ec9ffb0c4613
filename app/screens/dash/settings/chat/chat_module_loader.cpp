#include "app/screens/dash/settings/chat/chat_module_loader.h"

#include <dlfcn.h>

#include "app/platform/paths.h"
#include "app/services/module_entries.h"

namespace app {

LiveChatSettings LiveChatSettings::standard() {
  return {.modulePath = besideAppLibrary("libchat_view.so"), .dataDir = supportDirectory() + "/live-chat"};
}

std::optional<ChatModuleEntries> loadChatModule(const std::string& modulePath) {
  ChatModuleEntries entries{};
  if (!openModuleEntries(modulePath,
                         {{"chat_view_new", reinterpret_cast<gpointer*>(&entries.newView)},
                          {"chat_view_reload", reinterpret_cast<gpointer*>(&entries.reload)},
                          {"chat_clear_data", reinterpret_cast<gpointer*>(&entries.clearData)}},
                         "[Crisp] chat module")) {
    return std::nullopt;
  }
  return entries;
}

std::optional<ChatModuleEntries> loadedChatModule(const std::string& modulePath) {
  void* already = dlopen(modulePath.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (already == nullptr) return std::nullopt;
  dlclose(already);
  return loadChatModule(modulePath);
}

}  // namespace app
