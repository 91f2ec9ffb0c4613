#pragma once
// The tray: this platform has none, the plug-in is registered and does nothing.
#include "embedding/app_view.h"
#include "embedding/plugins.h"

namespace host {

class TrayPlugin final : public embedding::Tray {};

void registerTrayPlugin(embedding::AppView& view);

}  // namespace host
