/*
 * Formats the recording time in the system's time zone, dropping fractions of a second.
 */
#include "app/services/log/log_entry.h"

#include <cstdio>
#include <ctime>

namespace app {

std::string LogEntry::timeStr() const {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  // Fills the caller's struct, not a shared static one.
  localtime_r(&seconds, &local);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

}  // namespace app
