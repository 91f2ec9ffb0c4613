/*
 * Builds a TestSwitches from environment variables, keeping a field's default when its variable is
 * unset or empty. The first malformed value ends the reading with an exception. Resolving the
 * failure line can delete a file, so a second call may give a different answer.
 */
#include "tools/standin_core/test_switches.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <stdexcept>

namespace standin_core {

namespace {

constexpr const char* kFail = "STANDIN_CORE_FAIL";
constexpr const char* kFailOnceFile = "STANDIN_CORE_FAIL_ONCE_FILE";
constexpr const char* kIgnoreSigint = "STANDIN_CORE_IGNORE_SIGINT";
constexpr const char* kExitAfter = "STANDIN_CORE_EXIT_AFTER";
constexpr const char* kStartDelayMs = "STANDIN_CORE_START_DELAY_MS";

std::optional<std::string> variable(const char* name) {
  const char* value = g_getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

[[noreturn]] void malformed(const char* name, const std::string& expected) {
  throw std::invalid_argument(std::string(name) + " must be " + expected);
}

// Without a once-file the line applies to every run. With one, the unlink both tests for the file
// and consumes it, so of two runs started together only one fails.
std::optional<std::string> failLine() {
  const std::optional<std::string> line = variable(kFail);
  const std::optional<std::string> onceFile = variable(kFailOnceFile);
  if (!onceFile) return line;
  if (!line) malformed(kFailOnceFile, std::string("used together with ") + kFail);
  // The file is the failure's ticket: used up by this run, so a retry starts.
  if (g_unlink(onceFile->c_str()) != 0) return std::nullopt;
  return line;
}

}  // namespace

TestSwitches readTestSwitches() {
  TestSwitches switches;
  switches.failLine = failLine();
  if (const auto ignore = variable(kIgnoreSigint)) {
    if (*ignore != "1" && *ignore != "0") malformed(kIgnoreSigint, "1 or 0");
    switches.ignoreSigint = *ignore == "1";
  }
  if (const auto seconds = variable(kExitAfter)) {
    char* end = nullptr;
    const double value = g_ascii_strtod(seconds->c_str(), &end);
    // Trailing text such as "5s" leaves end short of the terminator. Writing !(value > 0) also
    // rejects NaN, and the upper bound rejects infinity and keeps the cast below in range.
    if (*end != '\0' || !(value > 0) || value > 86400) {
      malformed(kExitAfter, "a number of seconds above 0 (fractions allowed)");
    }
    // 1.5 becomes 1500 ms. Fractions of a millisecond are dropped, so 0.0004 gives a switch that
    // is set, with a zero delay.
    switches.exitAfter = std::chrono::milliseconds(static_cast<long long>(value * 1000));
  }
  if (const auto delay = variable(kStartDelayMs)) {
    guint64 ms = 0;
    // Both bounds are inclusive, and a sign or trailing text is refused.
    if (!g_ascii_string_to_unsigned(delay->c_str(), 10, 0, 600000, &ms, nullptr)) {
      malformed(kStartDelayMs, "a whole number of milliseconds (0-600000)");
    }
    switches.clashApiDelay = std::chrono::milliseconds(ms);
  }
  return switches;
}

}  // namespace standin_core
