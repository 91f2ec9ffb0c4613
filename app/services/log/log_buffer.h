#pragma once
// The last events of the process, kept for the log page and for support.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/services/log/log_entry.h"

namespace app {

class LogBuffer {
 public:
  static constexpr std::size_t kCapacity = 500;

  static LogBuffer& instance();

  LogBuffer(const LogBuffer&) = delete;
  LogBuffer& operator=(const LogBuffer&) = delete;

  // Stamps the entry with the current time; the oldest entry makes room.
  void add(LogLevel level, std::string message);
  // A copy, oldest first, so a page showing it is not disturbed by new events.
  std::vector<LogEntry> entries() const;
  void clear();

  // One line per entry: "HH:MM:SS [L] message\n", oldest first.
  std::string exportText() const;
  // Base64 of a gzip member of exportText(), for pasting into a support
  // message; none when the ring holds nothing but white space.
  std::optional<std::string> exportCompressed() const;

 private:
  LogBuffer() = default;

  std::deque<LogEntry> entries_;
};

}  // namespace app
