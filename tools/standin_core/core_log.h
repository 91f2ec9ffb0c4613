#pragma once
// The core's log on standard error, one line per message in the core's form:
// "FATAL[0000] start service: …", the number counting seconds since start.
#include <string_view>

namespace standin_core {

void printLogLine(std::string_view level, std::string_view text);

}  // namespace standin_core
