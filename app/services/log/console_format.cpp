/*
 * Turns one event into the lines of a coloured box. formatConsoleEvent() splits the message at
 * line breaks, puts the marker before each piece, adds the rules and wraps the finished lines in
 * colour last.
 */
#include "app/services/log/console_format.h"

namespace app {
namespace {

constexpr std::string_view kReset = "\033[0m";
constexpr int kRuleWidth = 119;

// 256-colour foregrounds: grey, blue, orange, red.
std::string_view levelColour(LogLevel level) {
  switch (level) {
    case LogLevel::debug:
      return "\033[38;5;244m";
    case LogLevel::info:
      return "\033[38;5;12m";
    case LogLevel::warning:
      return "\033[38;5;208m";
    case LogLevel::error:
      return "\033[38;5;196m";
  }
  return "";
}

// Counts characters, not bytes: a corner plus 119 dashes is 120 columns but 360 bytes in UTF-8.
std::string rule(std::string_view corner) {
  std::string line(corner);
  for (int i = 0; i < kRuleWidth; ++i) {
    line += "─";
  }
  return line;
}

}  // namespace

std::string_view levelMarker(LogLevel level) {
  switch (level) {
    case LogLevel::debug:
      return "🐛 ";
    case LogLevel::info:
      return "💡 ";
    case LogLevel::warning:
      return "⚠️ ";
    case LogLevel::error:
      return "⛔ ";
  }
  return "";
}

std::vector<std::string> formatConsoleEvent(LogLevel level, std::string_view message) {
  std::vector<std::string> lines{rule("┌")};
  std::size_t start = 0;
  while (true) {
    const std::size_t end = message.find('\n', start);
    // For the last piece `end` is npos; the count is then huge and substr cuts it to what remains.
    // "a\n" gives two message lines, the second empty, and an empty message gives one.
    lines.push_back("│ " + std::string(levelMarker(level)) +
                    std::string(message.substr(start, end - start)));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  lines.push_back(rule("└"));

  const std::string_view colour = levelColour(level);
  for (std::string& line : lines) {
    line = std::string(colour) + line + std::string(kReset);
  }
  return lines;
}

}  // namespace app
