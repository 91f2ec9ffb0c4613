#pragma once
// The process-wide logger. Every line starts with a bracketed component tag,
// as in "[API] probing: ". Callers pass finished text: no secrets (tokens,
// passwords, passphrases), no error objects, no stack traces.
#include <iostream>
#include <string_view>

#include "app/services/log/log_level.h"

namespace app {

class AppLogger {
 public:
  void debug(std::string_view text) { log(LogLevel::debug, text); }
  void info(std::string_view text) { log(LogLevel::info, text); }
  void warning(std::string_view text) { log(LogLevel::warning, text); }
  void error(std::string_view text) { log(LogLevel::error, text); }

  // Where the console form goes; standard output unless a test captures it.
  void setConsole(std::ostream& console) { console_ = &console; }

 private:
  void log(LogLevel level, std::string_view text);

  std::ostream* console_ = &std::cout;
};

// Every level is recorded, in release builds too: the ring is what users send
// to support.
extern AppLogger appLogger;

}  // namespace app
