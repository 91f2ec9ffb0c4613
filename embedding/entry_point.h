#pragma once
// The application library's entry, run by the view once the host has
// registered its plug-ins.
#include "embedding/app_view.h"
#include "embedding/plugin_registry.h"
#include "embedding/project.h"

namespace appcore {
void main(embedding::Project& project, embedding::AppView& view,
          embedding::PluginRegistry& registry);
}
