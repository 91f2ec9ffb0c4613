#pragma once
// Checks made inside a child process (a gtest death-test statement), where
// gtest's own assertions do not reach the parent: faults are printed to
// standard error and the exit status says whether there were any.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/runtime/task.h"
#include "tests/support/loop.h"
#include "tests/support/task_result.h"

namespace test_platform {

class ChildChecks {
 public:
  void expect(bool holds, const std::string& what) {
    if (!holds) faults_.push_back(what);
  }
  [[noreturn]] void exitWithResult() const {
    for (const std::string& fault : faults_) std::fprintf(stderr, "FAULT: %s\n", fault.c_str());
    std::fflush(stderr);
    std::_Exit(faults_.empty() ? 0 : 1);
  }

 private:
  std::vector<std::string> faults_;
};

// Runs the main loop until the task ends and gives its outcome.
template <class T>
T finish(const app::Task<T>& task) {
  if (!testing_support::pumpUntil([&] { return task.done(); })) {
    throw std::runtime_error("the task did not finish in time");
  }
  return testing_support::resultOf(task);
}

}  // namespace test_platform
