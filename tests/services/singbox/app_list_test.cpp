// The application picker's candidates: the "ps" output parser, one real run
// of "ps", and the installed-application channel with and without a handler.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/platform/base64.h"
#include "app/services/native_channel.h"
#include "app/services/singbox/app_list_service.h"
#include "tests/support/run_task.h"

namespace app {
namespace {

using nlohmann::json;
using testing_support::runToEnd;

// Keeps order and duplicates as they are, so comparing the result also checks sorting and the
// removal of repeats.
std::vector<std::string> labelsOf(const std::vector<PickableEntry>& entries) {
  std::vector<std::string> labels;
  for (const PickableEntry& entry : entries) labels.push_back(entry.label);
  return labels;
}

// `labels` is the complete expected list in display order.
struct ProcessListCase {
  const char* name;
  std::string psOutput;
  std::vector<std::string> labels;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of the
// type. It makes a failure report show the case name and not a dump of the struct.
void PrintTo(const ProcessListCase& listCase, std::ostream* out) {
  *out << listCase.name;
}

class ProcessListTest : public ::testing::TestWithParam<ProcessListCase> {};

TEST_P(ProcessListTest, KeepsOneEntryPerCommandName) {
  const std::vector<PickableEntry> entries = AppListService::_processEntries(GetParam().psOutput);
  EXPECT_EQ(labelsOf(entries), GetParam().labels);
  for (const PickableEntry& entry : entries) {
    // A process has no package, so its command name serves as both label and identifier, and there
    // is no icon to show.
    EXPECT_EQ(entry.packageName, entry.label);
    EXPECT_FALSE(entry.icon.has_value());
  }
}

// Paths shrink to their last part, so "/bin/bash" merges with "bash", while "/usr/lib/" leaves an
// empty name and is skipped. Names in parentheses are dropped. Sorting ignores case but merging
// does not: "Firefox" and "firefox" both stay, side by side, the capital first. Case folding
// reaches beyond ASCII, which puts "ändern" before "Ärger", as n comes before r once the first
// letters count as equal.
INSTANTIATE_TEST_SUITE_P(
    PsOutput, ProcessListTest,
    ::testing::Values(
        ProcessListCase{"pathKeepsLastPart", "/usr/bin/foo\n./bar\n", {"bar", "foo"}},
        ProcessListCase{"kernelThreadsSkipped", "(kthread)\n  (sd-pam)\nsshd\n", {"sshd"}},
        ProcessListCase{"duplicatesCollapse", "bash\nbash\n/bin/bash\n", {"bash"}},
        ProcessListCase{"caseInsensitiveOrder",
                        "zsh\nFirefox\nXorg\nfirefox\nalpha\n",
                        {"alpha", "Firefox", "firefox", "Xorg", "zsh"}},
        ProcessListCase{"blankAndPaddedLines", "\n   \n  gnome-shell  \r\n", {"gnome-shell"}},
        ProcessListCase{"trailingSlashSkipped", "/usr/lib/\nnode", {"node"}},
        ProcessListCase{"nonAsciiNames", "Ärger\nändern\n火狐\n", {"ändern", "Ärger", "火狐"}},
        ProcessListCase{"emptyOutput", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunningProcessesTest, ListsThisTestProgram) {
  // Starts the real "ps", so the test relies on the program being installed and on this process
  // being visible to it.
  const std::vector<PickableEntry> entries = runToEnd(AppListService::fetchRunningProcesses());
  const std::vector<std::string> labels = labelsOf(entries);
  // The kernel's command name of this process, as "ps" shows it.
  std::string self;
  // Read from the kernel and not taken from the program's path, because Linux cuts a command name
  // to 15 characters and the list holds the shortened form.
  std::getline(std::ifstream("/proc/self/comm"), self);
  // An unreadable file would leave the name empty, and the count below would then say nothing
  // about this process.
  ASSERT_FALSE(self.empty());
  // Listed once, however many processes share the name.
  EXPECT_EQ(std::count(labels.begin(), labels.end(), self), 1) << self;
  // A set drops repeats, so equal sizes mean that no label in the whole list occurs twice.
  EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()).size(), labels.size());
}

// `answer` is the raw value from the native side, which may have any JSON shape; `entries` is what
// must be left of it, in order.
struct InstalledAppsCase {
  const char* name;
  json answer;
  std::vector<PickableEntry> entries;
};

// Prints the name alone, since an entry may hold binary icon bytes that would clutter a failure
// report.
void PrintTo(const InstalledAppsCase& appsCase, std::ostream* out) {
  *out << appsCase.name;
}

class InstalledAppsAnswerTest : public ::testing::TestWithParam<InstalledAppsCase> {};

TEST_P(InstalledAppsAnswerTest, ReadsTheChannelAnswer) {
  EXPECT_EQ(AppListService::_installedAppEntries(GetParam().answer), GetParam().entries);
}

// The explicit length of 9 keeps the final NUL; built from the literal alone the string would end
// before it, at 8 bytes. The case thus also shows that a decoded icon is not cut at a NUL.
const std::string kIconBytes = std::string("\x89PNG\r\n\x1a\n\0", 9);

// The package name is the one required field: it is trimmed, and an entry where it is missing or
// blank is dropped. A missing app name is replaced by the package name, and an icon that is empty,
// not text or not decodable leaves the entry without one. Elements that are no objects are
// skipped, and the channel's order is kept, so "z.last" stays ahead of "a.first", unlike in the
// process list.
INSTANTIATE_TEST_SUITE_P(
    ChannelAnswers, InstalledAppsAnswerTest,
    ::testing::Values(
        InstalledAppsCase{"notAList", json{{"packageName", "a.b"}}, {}},
        InstalledAppsCase{"withoutPackageNameDropped",
                          json::array({{{"appName", "Lost"}}, {{"packageName", "  "}}}),
                          {}},
        InstalledAppsCase{"withoutAppNameLabelledByPackage",
                          json::array({{{"packageName", " org.demo.app "}}}),
                          {{"org.demo.app", "org.demo.app", std::nullopt}}},
        InstalledAppsCase{"iconDecoded",
                          json::array({{{"packageName", "org.demo"},
                                        {"appName", " Demo "},
                                        {"icon", base64Encode(kIconBytes)}}}),
                          {{"Demo", "org.demo", kIconBytes}}},
        InstalledAppsCase{"brokenIconKeepsEntry",
                          json::array({{{"packageName", "org.demo"},
                                        {"appName", "Demo"},
                                        {"icon", "not base64!"}}}),
                          {{"Demo", "org.demo", std::nullopt}}},
        InstalledAppsCase{"emptyOrNonTextIconIsNone",
                          json::array({{{"packageName", "a"}, {"icon", ""}},
                                       {{"packageName", "b"}, {"icon", 42}}}),
                          {{"a", "a", std::nullopt}, {"b", "b", std::nullopt}}},
        InstalledAppsCase{
            "nonMapsSkippedOrderKept",
            json::array({"text", {{"packageName", "z.last"}}, 7, {{"packageName", "a.first"}}}),
            {{"z.last", "z.last", std::nullopt}, {"a.first", "a.first", std::nullopt}}}),
    [](const auto& info) { return std::string(info.param.name); });

// No handler is registered here, and the missing native side must lead to an empty list and not to
// an error.
TEST(InstalledAppsTest, EmptyOnThisDesktop) {
  EXPECT_TRUE(runToEnd(AppListService::fetchInstalledApps()).empty());
}

// Rejects any other method name, so the test that uses it also proves which method the service
// calls. The second application has no name, which carries the label rule through the whole
// channel path.
Task<json> answerWithTwoApps(std::string method, json) {
  if (method != AppListService::kInstalledAppsMethod) throw NotImplementedError(method);
  co_return json::array(
      {{{"packageName", "org.one"}, {"appName", "One"}}, {{"packageName", "org.two"}}});
}

Task<json> failNatively(std::string, json) {
  throw std::runtime_error("native side crashed");
  // Not reached, but its presence makes the function a coroutine, so the exception travels through
  // the task. Without it the throw would leave the call itself before a task existed.
  co_return json();
}

class InstalledAppsChannelTest : public ::testing::Test {
 protected:
  // Handlers are registered for the whole process; one left behind would answer in the test that
  // expects no native side.
  void TearDown() override { NativeChannel::setHandler(AppListService::kChannel, nullptr); }
};

TEST_F(InstalledAppsChannelTest, AsksTheChannelHandler) {
  NativeChannel::setHandler(AppListService::kChannel, answerWithTwoApps);
  EXPECT_EQ(runToEnd(AppListService::fetchInstalledApps()),
            (std::vector<PickableEntry>{{"One", "org.one", std::nullopt},
                                        {"org.two", "org.two", std::nullopt}}));
}

// A crash on the native side must not reach the caller: the result is the same empty list as
// without a handler.
TEST_F(InstalledAppsChannelTest, FailingHandlerGivesEmptyList) {
  NativeChannel::setHandler(AppListService::kChannel, failNatively);
  EXPECT_TRUE(runToEnd(AppListService::fetchInstalledApps()).empty());
}

}  // namespace
}  // namespace app
