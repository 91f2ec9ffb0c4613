#pragma once
// A clean ring and the console form captured in a string, restored after.
#include <gtest/gtest.h>

#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/services/log/app_logger.h"
#include "app/services/log/log_buffer.h"

namespace test_services {

class LogCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    app::LogBuffer::instance().clear();
    app::appLogger.setConsole(console_);
  }
  void TearDown() override {
    app::appLogger.setConsole(std::cout);
    app::LogBuffer::instance().clear();
  }

  // The console lines printed so far, as they were written.
  std::vector<std::string> consoleLines() const {
    std::vector<std::string> lines;
    std::istringstream in(console_.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // The same lines without colour sequences.
  std::vector<std::string> plainConsoleLines() const {
    static const std::regex colour("\x1B\\[[0-9;]*m");
    std::vector<std::string> lines = consoleLines();
    for (std::string& line : lines) line = std::regex_replace(line, colour, "");
    return lines;
  }

  std::ostringstream console_;
};

}  // namespace test_services
