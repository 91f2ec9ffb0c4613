#pragma once
// Which layout the panel's own node objects follow: XBoard keeps a node's
// settings under "protocol_settings", V2Board and XiaoV2Board at top level.
#include <string_view>

namespace app {

enum class NodeLayout { v2board, xboard };

// Only the exact text "XBoard" selects the XBoard layout.
NodeLayout nodeLayoutFor(std::string_view backendType);
// The layout of this build's "backend_type".
NodeLayout nodeLayoutFromConfig();

}  // namespace app
