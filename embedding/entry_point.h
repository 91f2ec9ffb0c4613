#pragma once
// The application library's entry, run by the view once (from the main loop,
// after the view is realized and the host has registered its plug-ins).
// The view emits signal_first_frame() only after this returns, so the entry
// can connect to it. The arguments of the host's command line (without the
// program path) are in project.entrypointArguments().
#include "embedding/app_view.h"
#include "embedding/plugin_registry.h"
#include "embedding/project.h"

namespace appcore {
void main(embedding::Project& project, embedding::AppView& view,
          embedding::PluginRegistry& registry);
}
