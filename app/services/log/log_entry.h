#pragma once
#include <chrono>
#include <string>

#include "app/services/log/log_level.h"

namespace app {

struct LogEntry {
  std::chrono::system_clock::time_point time;  // when it was recorded
  LogLevel level = LogLevel::info;
  std::string message;  // may hold several lines

  // Local wall-clock time, "HH:MM:SS" on the 24-hour clock.
  std::string timeStr() const;
};

}  // namespace app
