#pragma once
// Runs the main loop until a task ends and gives its outcome.
#include <chrono>
#include <stdexcept>

#include "app/runtime/task.h"
#include "tests/support/loop.h"
#include "tests/support/task_result.h"

namespace testing_support {

// The task's value (or its error, rethrown). Throws std::runtime_error when
// it has not ended within `deadline`, so a hang fails the test.
template <class T>
T runToEnd(app::Task<T> task, std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
  if (!pumpUntil([&] { return task.done(); }, deadline)) {
    throw std::runtime_error("the task did not end in time");
  }
  return resultOf(task);
}

}  // namespace testing_support
