/*
 * Checks timers on a hand-moved clock first, then sleeping and GIO calls on the real GLib loop.
 * The timer tests create a ManualClock and can count ticks exactly. The later tests create none
 * and pump the loop until their tasks are done, with a time limit so that a lost wake-up fails the
 * test and does not hang it.
 */
#include "app/runtime/timer.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/runtime/gio_async.h"
#include "app/runtime/sleep.h"
#include "tests/support/loop.h"
#include "tests/support/manual_clock.h"
#include "tests/support/task_result.h"

using namespace std::chrono_literals;
using testing_support::ManualClock;

namespace {

TEST(Timer, RepeatsUntilCancelledAndStopsWhenDestroyed) {
  ManualClock clock;
  int ticks = 0;
  {
    app::Timer carousel;
    carousel.startRepeating(4s, [&] { ticks++; });
    clock.advance(12s);
    EXPECT_EQ(ticks, 3);
    carousel.cancel();
    clock.advance(8s);
    EXPECT_EQ(ticks, 3);
    // Armed again on purpose, so that the timer leaves its scope while running and destruction
    // alone has to stop it.
    carousel.startRepeating(4s, [&] { ticks++; });
  }
  clock.advance(8s);
  EXPECT_EQ(ticks, 3) << "a destroyed timer must not fire";
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST(Timer, CallbackMayDestroyItsOwnTimer) {
  ManualClock clock;
  auto timer = std::make_unique<app::Timer>();
  int fired = 0;
  timer->startRepeating(1s, [&] {
    fired++;
    // Comes last in the callback, so no captured variable is used once the timer is gone.
    timer.reset();
  });
  clock.advance(5s);
  EXPECT_EQ(fired, 1);
}

TEST(Timer, RestartReplacesThePendingDeadline) {
  ManualClock clock;
  app::Timer toast;
  int dismissed = 0;
  toast.start(3s, [&] { dismissed++; });
  clock.advance(2s);
  // The first deadline was 3 s and the new one is 2 + 3 = 5 s. At 4 s nothing may have fired, and
  // at 5 s the count is one, not two.
  toast.start(3s, [&] { dismissed++; });
  clock.advance(2s);
  EXPECT_EQ(dismissed, 0);
  clock.advance(1s);
  EXPECT_EQ(dismissed, 1);
  EXPECT_FALSE(toast.active());
}

app::Task<int> sleepOnTheMainLoop() {
  co_await app::sleep(20ms);
  co_return 5;
}

TEST(MainLoopClock, SleepResumesFromTheGlibLoop) {
  auto task = sleepOnTheMainLoop();
  EXPECT_FALSE(task.done());
  ASSERT_TRUE(testing_support::pumpUntil([&] { return task.done(); }, 2s));
  EXPECT_EQ(testing_support::resultOf(task), 5);
}

app::Task<std::string> readFile(std::string path) {
  GFile* file = g_file_new_for_path(path.c_str());
  auto result = co_await app::gioAsync([file](GAsyncReadyCallback cb, gpointer data) {
    g_file_load_contents_async(file, nullptr, cb, data);
  });
  char* contents = nullptr;
  gsize length = 0;
  GError* error = nullptr;
  gboolean ok = g_file_load_contents_finish(file, result.get(), &contents, &length, nullptr, &error);
  // The reference is held across the wait because the finish call above still needs the file.
  g_object_unref(file);
  if (!ok) {
    // The text is copied out before g_error_free() releases it.
    std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error(message);
  }
  std::string text(contents, length);
  g_free(contents);
  co_return text;
}

TEST(GioAsync, ResumesWithTheResultOrTheCallsError) {
  // A writable array, because g_mkstemp() replaces the X characters in place.
  char path[] = "/tmp/gio-async-XXXXXX";
  int fd = g_mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "hello", 5), 5);
  close(fd);
  auto ok = readFile(path);
  auto missing = readFile(std::string(path) + ".absent");
  ASSERT_TRUE(testing_support::pumpUntil([&] { return ok.done() && missing.done(); }, 5s));
  EXPECT_EQ(testing_support::resultOf(ok), "hello");
  EXPECT_THROW(testing_support::resultOf(missing), std::runtime_error);
  unlink(path);
}

}  // namespace
