#pragma once
// The boxed, coloured form in which an event reaches standard output.
#include <string>
#include <string_view>
#include <vector>

#include "app/services/log/log_level.h"

namespace app {

// The marker that opens each message line, with its trailing space.
std::string_view levelMarker(LogLevel level);

// The box: a top rule, one "│ " + marker + text line per message line, a
// bottom rule; each line in the level's colour and ending in a reset.
std::vector<std::string> formatConsoleEvent(LogLevel level, std::string_view message);

}  // namespace app
