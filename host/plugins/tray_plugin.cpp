/*
 * Registers a tray object without behaviour, so a lookup under its key finds one.
 */
#include "host/plugins/tray_plugin.h"

#include <memory>

namespace host {

void registerTrayPlugin(embedding::AppView& view) {
  view.registry().registerPlugin(embedding::kTrayKey, std::make_shared<TrayPlugin>());
}

}  // namespace host
