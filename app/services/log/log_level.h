#pragma once
#include <string_view>

namespace app {

// The levels the application records; nothing logs at any other level.
enum class LogLevel { debug, info, warning, error };

// The one-letter form used by the text export and the log page.
constexpr std::string_view levelLetter(LogLevel level) {
  switch (level) {
    case LogLevel::debug:
      return "D";
    case LogLevel::info:
      return "I";
    case LogLevel::warning:
      return "W";
    case LogLevel::error:
      return "E";
  }
  return "?";
}

}  // namespace app
