#pragma once
// The demo nodes as user/server/fetch lists them: the V2Board layout (all
// settings at top level) or the XBoard layout (settings under
// "protocol_settings").
#include <nlohmann/json.hpp>

#include <string>

#include "tools/demo_panel/panel_options.h"
#include "tools/demo_panel/panel_state.h"

namespace demo_panel {

// V2Board and XiaoV2Board share the V2Board layout.
nlohmann::json nodeObject(const DemoNode& node, const std::string& uuid, PanelKind kind);

}  // namespace demo_panel
