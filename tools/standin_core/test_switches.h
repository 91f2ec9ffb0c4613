#pragma once
// Switches that let tests make the core misbehave as a real one can. They are
// read from the environment at start; README.md documents them.
#include <chrono>
#include <optional>
#include <string>

namespace standin_core {

struct TestSwitches {
  // The error line to fail with at once (exit status 1), when the switches
  // ask for a failure on this run.
  std::optional<std::string> failLine;
  bool ignoreSigint = false;
  // Exit with status 1 this long after the start, like a core that dies.
  std::optional<std::chrono::milliseconds> exitAfter;
  // How long the Clash API lets requests wait before it answers.
  std::chrono::milliseconds clashApiDelay{0};
};

// Reads the switches, deleting the fail-once file when it fires. Throws
// std::invalid_argument naming the variable whose value is malformed.
TestSwitches readTestSwitches();

}  // namespace standin_core
