#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "app/services/log/log_buffer.h"

namespace app {

// Sends one formatted event to the console as it is, and to the ring cleaned
// of colour and box drawing.
class BufferedOutput {
 public:
  BufferedOutput(std::ostream& console, LogBuffer& ring) : console_(console), ring_(ring) {}

  void output(LogLevel level, const std::vector<std::string>& lines) const;

 private:
  std::ostream& console_;
  LogBuffer& ring_;
};

}  // namespace app
