#pragma once
// whenAll: waits until every task has finished. Tasks are eager, so they
// already run side by side; the first error (in task order) is rethrown once
// all are done.
#include <vector>

#include "app/runtime/task.h"

namespace app {

template <class T>
Task<std::vector<T>> whenAll(std::vector<Task<T>> tasks) {
  std::vector<std::optional<T>> results(tasks.size());
  std::exception_ptr firstError;
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    try {
      results[i].emplace(co_await tasks[i]);
    } catch (...) {
      if (!firstError) firstError = std::current_exception();
    }
  }
  if (firstError) std::rethrow_exception(firstError);
  std::vector<T> values;
  values.reserve(results.size());
  for (auto& r : results) values.push_back(std::move(*r));
  co_return values;
}

inline Task<void> whenAll(std::vector<Task<void>> tasks) {
  std::exception_ptr firstError;
  for (auto& t : tasks) {
    try {
      co_await t;
    } catch (...) {
      if (!firstError) firstError = std::current_exception();
    }
  }
  if (firstError) std::rethrow_exception(firstError);
}

}  // namespace app
