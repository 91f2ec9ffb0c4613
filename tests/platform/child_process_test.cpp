#include "app/platform/child_process.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <stdexcept>

#include "app/platform/command.h"
#include "tests/support/loop.h"
#include "tests/support/process_state.h"
#include "tests/support/manual_clock.h"
#include "tests/support/run_task.h"

namespace app {
namespace {

using namespace std::chrono_literals;
using testing_support::runToEnd;

std::vector<std::string> shell(const std::string& script) {
  return {"/bin/sh", "-c", script};
}

struct ExitCase {
  std::string name;
  std::string script;
  int exitCode;
};

class ChildExitCode : public ::testing::TestWithParam<ExitCase> {};

// The class and runCommand read an ending the same way. SIGHUP is in the
// table because minus its number is -1, which must not read as "running".
TEST_P(ChildExitCode, IsTheStatusOrMinusTheSignal) {
  const ExitCase& c = GetParam();
  const std::shared_ptr<ChildProcess> process = ChildProcess::start(shell(c.script));
  EXPECT_TRUE(runToEnd(process->waitForExit()));
  EXPECT_TRUE(process->exited());
  EXPECT_EQ(process->exitCode(), c.exitCode);
  EXPECT_NE(process->exitCode(), ChildProcess::kRunning)
      << "an ended child must not read as running";
  EXPECT_EQ(runToEnd(runCommand(shell(c.script))).exitCode, c.exitCode);
}

INSTANTIATE_TEST_SUITE_P(Endings, ChildExitCode,
                         ::testing::Values(ExitCase{"Success", "exit 0", 0},
                                           ExitCase{"Failure", "exit 3", 3},
                                           ExitCase{"HighStatus", "exit 255", 255},
                                           ExitCase{"Terminated", "kill -TERM $$", -SIGTERM},
                                           ExitCase{"Killed", "kill -KILL $$", -SIGKILL},
                                           ExitCase{"HungUp", "kill -HUP $$", -SIGHUP}),
                         [](const auto& info) { return info.param.name; });

TEST(ChildProcess, CapturesBothStreamsApartAsValidUtf8) {
  const CommandResult result =
      runToEnd(runCommand(shell("printf 'out\\n'; printf 'err\\377\\n' >&2; printf 'more'")));
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardOutput, "out\nmore");
  EXPECT_EQ(result.standardError, "err\xEF\xBF\xBD\n") << "the invalid byte becomes U+FFFD";
}

TEST(ChildProcess, KeepsOnlyTheTailOfABoundedStreamAndNothingOfADroppedOne) {
  const std::shared_ptr<ChildProcess> process =
      ChildProcess::start(shell("printf 'dropped'; printf '0123' >&2; printf '456789abcdef' >&2"),
                          ChildCapture{.standardOutput = 0, .standardError = 8});
  ASSERT_TRUE(runToEnd(process->waitForExit()));
  EXPECT_EQ(process->standardOutput(), "");
  EXPECT_EQ(process->standardError(), "89abcdef");
}

// Far more than a pipe holds (64 KiB) on both streams: a child whose pipes
// were not read would block in write() and never exit.
TEST(ChildProcess, DrainsAChattyChildSoItNeverStalls) {
  constexpr int kBytes = 1024 * 1024;
  const std::string script = "yes | head -c " + std::to_string(kBytes) + "; yes | head -c " +
                             std::to_string(kBytes) + " >&2";
  const std::shared_ptr<ChildProcess> whole = ChildProcess::start(shell(script));
  ASSERT_TRUE(runToEnd(whole->waitForExit()));
  EXPECT_EQ(whole->exitCode(), 0);
  EXPECT_EQ(whole->standardOutput().size(), static_cast<std::size_t>(kBytes));
  EXPECT_EQ(whole->standardError().size(), static_cast<std::size_t>(kBytes));

  const std::shared_ptr<ChildProcess> bounded =
      ChildProcess::start(shell(script), ChildCapture{.standardOutput = 0, .standardError = 4});
  ASSERT_TRUE(runToEnd(bounded->waitForExit()));
  EXPECT_EQ(bounded->exitCode(), 0);
  EXPECT_EQ(bounded->standardError(), "y\ny\n");
}

TEST(ChildProcess, WaitWithALimitEndsWhenTheClockPassesItAndTheChildRunsOn) {
  testing_support::ManualClock clock;
  const std::shared_ptr<ChildProcess> process = ChildProcess::start({"sleep", "30"});
  Task<bool> waiting = process->waitForExit(3s);
  clock.advance(2999ms);
  EXPECT_FALSE(waiting.done());
  clock.advance(1ms);
  ASSERT_TRUE(waiting.done());
  EXPECT_FALSE(testing_support::resultOf(waiting)) << "the limit passed first";
  EXPECT_FALSE(process->exited());
  EXPECT_EQ(process->exitCode(), ChildProcess::kRunning);

  // An exit within the limit ends the wait without the clock moving.
  process->sendSignal(SIGTERM);
  EXPECT_TRUE(runToEnd(process->waitForExit(3s)));
  EXPECT_EQ(process->exitCode(), -SIGTERM);
  EXPECT_TRUE(runToEnd(process->waitForExit(3s))) << "an exited child answers at once";
}

TEST(ChildProcess, ReportsItsExitOnceEvenWhenTheCallerLetGoOfIt) {
  int exits = 0;
  std::weak_ptr<ChildProcess> watched;
  {
    const std::shared_ptr<ChildProcess> process = ChildProcess::start(shell("printf bye >&2"));
    watched = process;
    process->onExit([&exits, watched] {
      ++exits;
      EXPECT_EQ(watched.lock()->standardError(), "bye");
    });
  }
  ASSERT_TRUE(testing_support::pumpUntil([&] { return exits > 0; }));
  testing_support::pumpFor(50ms);
  EXPECT_EQ(exits, 1);
  EXPECT_TRUE(watched.expired()) << "nothing holds the process after its exit";
}


// The app killed outright (no clean-up of its own runs) takes its child along.
TEST(ChildProcess, DiesWithTheAppEvenWhenTheAppIsKilled) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t appPid = fork();
  ASSERT_GE(appPid, 0);
  if (appPid == 0) {
    close(pipeEnds[0]);
    const auto child = ChildProcess::start({"sleep", "60"});
    const int pid = child->pid();
    if (write(pipeEnds[1], &pid, sizeof pid) != sizeof pid) _exit(1);
    pause();
    _exit(0);
  }
  close(pipeEnds[1]);
  int childPid = 0;
  const bool gotPid = read(pipeEnds[0], &childPid, sizeof childPid) == sizeof childPid;
  close(pipeEnds[0]);
  kill(appPid, SIGKILL);
  waitpid(appPid, nullptr, 0);
  ASSERT_TRUE(gotPid && childPid > 0);
  // The kernel's own signal: it arrives at once, the deadline is only a bound.
  EXPECT_TRUE(testing_support::pumpUntil([&] { return testing_support::processGone(childPid); }, 5s))
      << "child " << childPid << " outlived the app";
  if (!testing_support::processGone(childPid)) kill(childPid, SIGKILL);
}

TEST(ChildProcess, AProgramThatCannotStartRaises) {
  EXPECT_THROW(ChildProcess::start({"/nonexistent/program"}), std::runtime_error);
  EXPECT_THROW(runToEnd(runCommand({"/nonexistent/program"})), std::runtime_error);
}

}  // namespace
}  // namespace app
