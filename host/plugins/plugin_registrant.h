#pragma once
// Registers the five native plug-ins with the view's registry.
#include "embedding/app_view.h"

namespace host {

// In this order: system proxy, screen retriever, tray, URL launcher, window
// manager. The view must be in its window.
void registerPlugins(embedding::AppView& view);

}  // namespace host
