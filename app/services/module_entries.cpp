#include "app/services/module_entries.h"

#include <gmodule.h>

#include "app/services/log/app_logger.h"

namespace app {

bool openModuleEntries(const std::string& path, std::initializer_list<ModuleEntry> entries,
                       const std::string& what) {
  GModule* module = g_module_open(path.c_str(), G_MODULE_BIND_LOCAL);
  if (module == nullptr) {
    appLogger.error(what + " not loaded: " + g_module_error());
    return false;
  }
  for (const ModuleEntry& entry : entries) {
    if (!g_module_symbol(module, entry.name, entry.slot)) {
      appLogger.error(what + " incomplete: " + path);
      g_module_close(module);
      return false;
    }
  }
  g_module_make_resident(module);
  return true;
}

}  // namespace app
