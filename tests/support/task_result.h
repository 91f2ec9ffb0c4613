#pragma once
// Reading the outcome of a finished task from plain test code.
#include <stdexcept>

#include "app/runtime/task.h"

namespace testing_support {

// The value of a finished task; rethrows its error. Throws when the task is
// still running, so a test that forgot to drive the clock or loop fails loudly.
template <class T>
T resultOf(const app::Task<T>& task) {
  if (!task.done()) throw std::logic_error("task is still running");
  return task.operator co_await().await_resume();
}

}  // namespace testing_support
