#pragma once
// Opens a module of the bundle (a view loaded only when first needed) and
// resolves its C entry points.
#include <glib.h>

#include <initializer_list>
#include <string>

namespace app {

struct ModuleEntry {
  const char* name;
  gpointer* slot;
};

// Opens the module at `path` and fills every entry's slot; false, logged as
// "<what> not loaded: …" or "<what> incomplete: <path>", when the module or
// one of its entries is missing. A complete module stays loaded for the
// process: the views it made may outlive any page.
bool openModuleEntries(const std::string& path, std::initializer_list<ModuleEntry> entries,
                       const std::string& what);

}  // namespace app
