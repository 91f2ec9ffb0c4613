#include "app/services/log/buffered_output.h"

#include <glibmm/regex.h>

#include <optional>

#include "app/services/log/console_format.h"

namespace app {
namespace {

// The box characters are several bytes each in UTF-8, so these patterns need
// a UTF-8 aware engine (GRegex); a byte-wise one would cut "│" in half.
const Glib::RefPtr<Glib::Regex>& _ansiRe() {
  static const auto re = Glib::Regex::create(R"(\x1B\[[0-9;]*m)");
  return re;
}

const Glib::RefPtr<Glib::Regex>& _decorationRe() {
  static const auto re = Glib::Regex::create(R"(^[┌└├│─\-+|]+\s*$|^\x1B\[[0-9;]*m[┌└├│─\-+|]+)");
  return re;
}

const Glib::RefPtr<Glib::Regex>& _prefixRe() {
  static const auto re = Glib::Regex::create(R"(^[│|]\s?)");
  return re;
}

std::string removeFirstMatch(const Glib::RefPtr<Glib::Regex>& re, const std::string& text) {
  Glib::MatchInfo match;
  if (!re->match(text, match)) {
    return text;
  }
  int start = 0;
  int end = 0;
  match.fetch_pos(0, start, end);
  return text.substr(0, start) + text.substr(end);
}

bool isBlank(std::string_view text) {
  return text.find_first_not_of(" \t\n\r\f\v") == std::string_view::npos;
}

// The line as the ring keeps it, or none for decoration. A message line is
// judged without the level marker too: a line of dashes under a heading is
// decoration even though the console puts a marker in front of it.
std::optional<std::string> ringLine(LogLevel level, const std::string& printed) {
  const std::string plain =
      _ansiRe()->replace_literal(printed, 0, "", static_cast<Glib::RegexMatchFlags>(0));
  if (_decorationRe()->match(plain)) {
    return std::nullopt;
  }
  std::string line = removeFirstMatch(_prefixRe(), plain);
  std::string_view text = line;
  if (text.starts_with(levelMarker(level))) {
    text.remove_prefix(levelMarker(level).size());
  }
  if (isBlank(text) || _decorationRe()->match(std::string(text))) {
    return std::nullopt;
  }
  return line;
}

}  // namespace

void BufferedOutput::output(LogLevel level, const std::vector<std::string>& lines) const {
  std::string message;
  for (const std::string& printed : lines) {
    console_ << printed << '\n';
    if (auto line = ringLine(level, printed)) {
      if (!message.empty()) message += '\n';
      message += *line;
    }
  }
  if (!message.empty()) {
    ring_.add(level, std::move(message));
  }
}

}  // namespace app
