#pragma once
// Runs a program to completion with the given standard input, for checks
// against independent tools. Tests only: it waits synchronously.
#include <optional>
#include <string>
#include <vector>

namespace test_services {

struct ChildResult {
  int exitStatus = -1;  // -1 when it did not exit normally
  std::string out;
  std::string err;
};

// None when the program could not be started.
std::optional<ChildResult> runChild(const std::vector<std::string>& argv, const std::string& input);

}  // namespace test_services
