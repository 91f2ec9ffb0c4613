// GLib's messages and the errors of detached tasks reach the app's log (and
// with it the ring users send to support), from any thread.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "app/log_routing.h"
#include "app/runtime/task.h"
#include "app/services/log/log_buffer.h"
#include "tests/support/loop.h"

namespace {

using testing_support::pumpUntil;

// Returns copies of the matching entries in the ring's order. The match is by substring, so a test
// needs a text that no other entry contains.
std::vector<app::LogEntry> ringWith(const std::string& text) {
  std::vector<app::LogEntry> found;
  for (const app::LogEntry& entry : app::LogBuffer::instance().entries()) {
    if (entry.message.find(text) != std::string::npos) found.push_back(entry);
  }
  return found;
}

// The co_return is never reached, but it makes this function a coroutine. Without it the exception
// would leave the call directly instead of passing through the task's promise.
app::Task<void> failingTask() {
  throw std::runtime_error("the panel answered nonsense");
  co_return;
}

// A null or empty domain drops the hyphen along with the name, and a null message leaves just the
// prefix and its space. The level words keep GLib's own case, "Message" beside "WARNING".
TEST(GlibLogLineTest, KeepsTheDomainAndLevelWordsGlibPrints) {
  const struct {
    const char* domain;
    GLogLevelFlags level;
    const char* message;
    std::string line;
  } cases[] = {
      {"Gtk", G_LOG_LEVEL_WARNING, "Theme parsing error", "[Gtk-WARNING] Theme parsing error"},
      {"GLib-GIO", G_LOG_LEVEL_CRITICAL, "g_object_unref: assertion",
       "[GLib-GIO-CRITICAL] g_object_unref: assertion"},
      {"Gdk", G_LOG_LEVEL_MESSAGE, "hello", "[Gdk-Message] hello"},
      {nullptr, G_LOG_LEVEL_WARNING, "no domain", "[WARNING] no domain"},
      {"", G_LOG_LEVEL_DEBUG, nullptr, "[DEBUG] "},
  };
  for (const auto& c : cases) EXPECT_EQ(app::glibLogLine(c.domain, c.level, c.message), c.line);
}

class LogRoutingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app::routeDiagnosticsToAppLogger();
    // Clearing comes last, so entries from earlier tests cannot match a search.
    app::LogBuffer::instance().clear();
  }
};

TEST_F(LogRoutingTest, GlibWarningsAndCriticalsReachTheRingAtTheirLevel) {
  g_log("Gtk", G_LOG_LEVEL_WARNING, "a warning for the ring");
  g_log("GLib-GIO", G_LOG_LEVEL_CRITICAL, "a critical for the ring");
  const auto warning = ringWith("[Gtk-WARNING] a warning for the ring");
  const auto critical = ringWith("[GLib-GIO-CRITICAL] a critical for the ring");
  ASSERT_EQ(warning.size(), 1u);
  ASSERT_EQ(critical.size(), 1u);
  EXPECT_EQ(warning[0].level, app::LogLevel::warning);
  // GLib's critical level is filed as an error in the app's log.
  EXPECT_EQ(critical[0].level, app::LogLevel::error);
}

TEST_F(LogRoutingTest, MessagesFromOtherThreadsArriveThroughTheMainLoop) {
  std::thread worker([] { g_log("GLib-GIO", G_LOG_LEVEL_WARNING, "from a worker thread"); });
  // After the join the message has certainly been sent, yet the main loop has not run since, so
  // the ring must still lack it. pumpUntil then lets the loop deliver it.
  worker.join();
  // Not written from the worker: the ring belongs to the main loop.
  EXPECT_TRUE(ringWith("from a worker thread").empty());
  EXPECT_TRUE(
      pumpUntil([] { return !ringWith("[GLib-GIO-WARNING] from a worker thread").empty(); }));
}

TEST_F(LogRoutingTest, ErrorsOfDetachedTasksAreLogged) {
  app::detach(failingTask());
  // The ring is read without running the main loop, so the error has to be logged by the time
  // detach returns.
  const auto entries = ringWith("the panel answered nonsense");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].level, app::LogLevel::error);
}

TEST_F(LogRoutingTest, QuietLevelsStayQuiet) {
  // This variable makes GLib print debug messages for the domains it lists, so a value from the
  // developer's shell could change the result.
  g_unsetenv("G_MESSAGES_DEBUG");
  g_log("Gtk", G_LOG_LEVEL_DEBUG, "a debug line nobody asked for");
  EXPECT_TRUE(ringWith("a debug line nobody asked for").empty());
}

}  // namespace
