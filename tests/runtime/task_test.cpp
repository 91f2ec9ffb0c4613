/*
 * Checks coroutine tasks, and the helpers that detach, guard and combine them, against a clock
 * that the tests move by hand. Tasks run at once up to their first wait, so a test that sleeps
 * creates its ManualClock before any task. It then advances the clock in steps and looks at done()
 * and resultOf() between them. valueAfter() and failAfter() supply a result or an error at a
 * chosen moment, and catchFrom() turns a thrown error into text that can be compared.
 */
#include "app/runtime/task.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/runtime/deferred.h"
#include "app/runtime/first_success.h"
#include "app/runtime/lifetime.h"
#include "app/runtime/sleep.h"
#include "app/runtime/when_all.h"
#include "tests/support/manual_clock.h"
#include "tests/support/task_result.h"

using namespace std::chrono_literals;
using app::Deferred;
using app::Task;
using testing_support::ManualClock;
using testing_support::resultOf;

namespace {

// Collects detached-task errors for the duration of a test.
class DetachedErrors {
 public:
  DetachedErrors() {
    app::setDetachedErrorReporter([this](const std::string& e) { seen.push_back(e); });
  }
  // The reporter is shared by the whole program and captures `this`, so it must be replaced before
  // `seen` goes away; a later error would otherwise be written into a dead object.
  ~DetachedErrors() { app::setDetachedErrorReporter([](const std::string&) {}); }
  std::vector<std::string> seen;
};

Task<int> valueAfter(app::Clock::Duration delay, int value) {
  co_await app::sleep(delay);
  co_return value;
}

// `message` is taken by value because the coroutine uses it after the wait, when a temporary
// argument of the caller would be gone.
Task<int> failAfter(app::Clock::Duration delay, std::string message) {
  co_await app::sleep(delay);
  throw std::runtime_error(message);
}

// The log is kept by reference across both waits, so it has to outlive the task.
Task<void> recordSteps(std::vector<std::string>& log) {
  log.push_back("start");
  co_await app::sleep(100ms);
  log.push_back("after first wait");
  int v = co_await valueAfter(50ms, 7);
  log.push_back("got " + std::to_string(v));
}

TEST(Task, StartsEagerlyAndResumesStepsInOrder) {
  ManualClock clock;
  std::vector<std::string> log;
  auto task = recordSteps(log);
  EXPECT_EQ(log, (std::vector<std::string>{"start"}));
  // One millisecond short of the 100 ms wait, so the log still holds its first entry. The inner 50
  // ms wait starts at 100 ms, which puts the end at 150 ms.
  clock.advance(99ms);
  EXPECT_EQ(log.size(), 1u);
  clock.advance(1ms);
  EXPECT_EQ(log.back(), "after first wait");
  EXPECT_FALSE(task.done());
  clock.advance(50ms);
  EXPECT_EQ(log, (std::vector<std::string>{"start", "after first wait", "got 7"}));
  EXPECT_TRUE(task.done());
}

// Taking the task by value keeps it alive in this coroutine while it is awaited. Errors other than
// runtime_error pass on to whoever awaits the result.
Task<std::string> catchFrom(Task<int> inner) {
  try {
    co_await inner;
    co_return "no error";
  } catch (const std::runtime_error& e) {
    co_return std::string("caught: ") + e.what();
  }
}

TEST(Task, ErrorThrownAfterAWaitReachesTheAwaitingCaller) {
  ManualClock clock;
  auto outer = catchFrom(failAfter(1s, "panel down"));
  EXPECT_FALSE(outer.done());
  clock.advance(1s);
  ASSERT_TRUE(outer.done());
  EXPECT_EQ(resultOf(outer), "caught: panel down");
}

TEST(Task, DetachedTaskReportsItsErrorInsteadOfLosingIt) {
  ManualClock clock;
  DetachedErrors errors;
  app::detach(failAfter(10ms, "lost?"));
  EXPECT_TRUE(errors.seen.empty());
  clock.advance(10ms);
  EXPECT_EQ(errors.seen, (std::vector<std::string>{"lost?"}));
}

TEST(Task, AwaitedErrorIsNotReportedAsDetached) {
  ManualClock clock;
  DetachedErrors errors;
  auto outer = catchFrom(failAfter(10ms, "handled"));
  clock.advance(10ms);
  EXPECT_TRUE(outer.done());
  EXPECT_TRUE(errors.seen.empty());
}

struct Screen {
  app::Lifetime lifetime;
  int touched = 0;
};

Task<void> updateAfterWait(Screen* screen) {
  // The guard has to be taken before the wait, while the screen still exists. Afterwards it is
  // tested before the pointer is used, since the pointer itself cannot tell that its object has
  // gone.
  auto alive = screen->lifetime.guard();
  co_await app::sleep(1s);
  if (!alive) co_return;
  screen->touched++;
}

TEST(Lifetime, DeadGuardStopsTheContinuationBeforeItTouchesItsObject) {
  ManualClock clock;
  auto screen = std::make_unique<Screen>();
  app::detach(updateAfterWait(screen.get()));
  // The surviving screen proves that the continuation does run, so the other one's silence comes
  // from its guard.
  auto live = std::make_unique<Screen>();
  app::detach(updateAfterWait(live.get()));
  screen.reset();  // the screen is torn down while the coroutine waits
  clock.advance(1s);
  EXPECT_EQ(live->touched, 1);
  // Under AddressSanitizer a write through the dangling pointer fails the run.
}

TEST(FirstSuccess, GivesTheFirstSuccessAndIgnoresLaterOnes) {
  ManualClock clock;
  std::vector<Task<int>> probes;
  probes.push_back(valueAfter(300ms, 3));
  probes.push_back(failAfter(50ms, "refused"));
  probes.push_back(valueAfter(100ms, 1));
  probes.push_back(valueAfter(200ms, 2));
  auto winner = app::firstSuccess(std::move(probes));
  // The failure at 50 ms does not settle the race; the value due at 100 ms does, although it was
  // listed third.
  clock.advance(50ms);
  EXPECT_FALSE(winner.done());
  clock.advance(50ms);
  ASSERT_TRUE(winner.done());
  EXPECT_EQ(resultOf(winner), 1);
  clock.advance(1s);  // the losers finish later and change nothing
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST(FirstSuccess, RethrowsTheLastErrorWhenEveryTaskFails) {
  ManualClock clock;
  std::vector<Task<int>> probes;
  // "Last" goes by time, not by position: this task is listed first but fails at 20 ms, after the
  // other one at 10 ms.
  probes.push_back(failAfter(20ms, "second"));
  probes.push_back(failAfter(10ms, "first"));
  auto outcome = catchFrom(app::firstSuccess(std::move(probes)));
  clock.advance(20ms);
  ASSERT_TRUE(outcome.done());
  EXPECT_EQ(resultOf(outcome), "caught: second");
}

TEST(WhenAll, KeepsTaskOrderAndWaitsForEveryTaskBeforeReportingAnError) {
  ManualClock clock;
  std::vector<Task<int>> tasks;
  tasks.push_back(valueAfter(30ms, 1));
  tasks.push_back(valueAfter(10ms, 2));
  auto all = app::whenAll(std::move(tasks));
  // The second task ends first, at 10 ms, yet the results come out as {1, 2}, in the order the
  // tasks were given.
  clock.advance(10ms);
  EXPECT_FALSE(all.done());
  clock.advance(20ms);
  EXPECT_EQ(resultOf(all), (std::vector<int>{1, 2}));

  std::vector<Task<int>> failing;
  failing.push_back(failAfter(10ms, "early"));
  failing.push_back(valueAfter(40ms, 9));
  auto outcome = app::whenAll(std::move(failing));
  // The error is there after 10 ms but is held back until the other task ends at 40 ms, which is
  // 10 + 30.
  clock.advance(10ms);
  EXPECT_FALSE(outcome.done()) << "must wait for the slower task";
  clock.advance(30ms);
  EXPECT_THROW(resultOf(outcome), std::runtime_error);
}

Task<std::string> awaitDeferred(Deferred<std::string> d) { co_return co_await d; }

TEST(Deferred, FirstOutcomeWinsAndAwaitersResumeWithIt) {
  Deferred<std::string> answer;
  auto waiting = awaitDeferred(answer);
  EXPECT_FALSE(waiting.done());
  // Reaches the coroutine although it holds its own Deferred by value, so copies share one
  // outcome. The two calls after this one change nothing.
  answer.resolve("one");
  answer.resolve("two");
  answer.reject(std::make_exception_ptr(std::runtime_error("late")));
  EXPECT_EQ(resultOf(waiting), "one");
}

}  // namespace
