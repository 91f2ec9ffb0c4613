#pragma once
// firstSuccess: the value of the first task to succeed; later successes are
// ignored and the losers are not cancelled (they run on, detached). When every
// task fails, the last error is rethrown.
#include <memory>
#include <stdexcept>
#include <vector>

#include "app/runtime/deferred.h"
#include "app/runtime/task.h"

namespace app {

namespace detail {

template <class T>
struct Race {
  Deferred<T> winner;
  std::exception_ptr lastError;
  std::size_t running = 0;
};

template <class T>
Task<void> runInRace(std::shared_ptr<Race<T>> race, Task<T> task) {
  try {
    T value = co_await task;
    race->winner.resolve(std::move(value));
  } catch (...) {
    race->lastError = std::current_exception();
  }
  if (--race->running == 0) race->winner.reject(race->lastError);
}

}  // namespace detail

template <class T>
Task<T> firstSuccess(std::vector<Task<T>> tasks) {
  if (tasks.empty()) throw std::invalid_argument("firstSuccess needs at least one task");
  auto race = std::make_shared<detail::Race<T>>();
  race->running = tasks.size();
  Deferred<T> winner = race->winner;
  for (auto& t : tasks) detach(detail::runInRace(race, std::move(t)));
  co_return co_await winner;
}

}  // namespace app
