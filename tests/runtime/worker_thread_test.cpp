// Work handed to a worker thread runs there, not on the loop, and its result
// or its failure comes back to the awaiting coroutine.
#include "app/runtime/worker_thread.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/support/run_task.h"

namespace app {
namespace {

using testing_support::runToEnd;

TEST(WorkerThreadTest, TheWorkRunsOffTheLoopAndItsResultComesBack) {
  GThread* const loopThread = g_thread_self();
  Task<std::pair<bool, std::string>> working = onWorkerThread([text = std::string("sealed"), loopThread] {
    return std::pair(g_thread_self() != loopThread, text + " text");
  });
  EXPECT_FALSE(working.done()) << "the coroutine waits for the thread, the loop goes on";
  const auto [offLoop, result] = runToEnd(std::move(working));
  EXPECT_TRUE(offLoop);
  EXPECT_EQ(result, "sealed text");
}

TEST(WorkerThreadTest, AFailureIsRaisedOnTheLoop) {
  Task<int> failing = onWorkerThread([]() -> int { throw std::runtime_error("no key"); });
  try {
    runToEnd(std::move(failing));
    ADD_FAILURE() << "the work's failure must reach the caller";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "no key");
  }
}

}  // namespace
}  // namespace app
