#include "app/platform/preferences.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/platform/child_checks.h"
#include "tests/platform/temp_dir.h"
#include "tests/support/loop.h"

namespace app {
namespace {

using test_platform::finish;
using test_platform::readFile;
using test_platform::TempDir;

class PreferencesTest : public ::testing::Test {
 protected:
  TempDir dir_;
  // Built from dir_, so it has to stay declared after it.
  const std::string path_ = dir_.file("preferences.json");
};

TEST_F(PreferencesTest, ValuesOfEachTypeSurviveAReload) {
  {
    // The inner scope destroys the first store before the second one opens the file, so the values
    // below can only come from disk.
    Preferences prefs(path_);
    prefs.setString("selected_node", "香港 01 | 1.5x");
    prefs.setBool("allow_lan", true);
    prefs.setInt("mixed_port", 12450);
    // The lowest 64-bit value shows that a number is not narrowed on its way through the file.
    prefs.setInt("big", INT64_MIN);
    finish(prefs.flush());
  }
  Preferences reloaded(path_);
  EXPECT_EQ(reloaded.getString("selected_node"), "香港 01 | 1.5x");
  EXPECT_EQ(reloaded.getBool("allow_lan"), true);
  EXPECT_EQ(reloaded.getInt("mixed_port"), 12450);
  EXPECT_EQ(reloaded.getInt("big"), INT64_MIN);
}

TEST_F(PreferencesTest, GetterOfAnotherTypeFindsNothing) {
  // No getter converts: the text "1" is not an int and the number 1 is not a bool.
  // 18446744073709551615 is above the largest signed 64-bit value, so it must give nothing and not
  // wrap round to -1.
  dir_.write(
      "preferences.json",
      R"({"text": "1", "flag": true, "number": 1, "fraction": 1.5, "huge": 18446744073709551615})");
  Preferences prefs(path_);
  EXPECT_EQ(prefs.getInt("text"), std::nullopt);
  EXPECT_EQ(prefs.getBool("text"), std::nullopt);
  EXPECT_EQ(prefs.getString("flag"), std::nullopt);
  EXPECT_EQ(prefs.getInt("flag"), std::nullopt);
  EXPECT_EQ(prefs.getBool("number"), std::nullopt);
  EXPECT_EQ(prefs.getString("number"), std::nullopt);
  EXPECT_EQ(prefs.getInt("fraction"), std::nullopt);
  EXPECT_EQ(prefs.getInt("huge"), std::nullopt);
  EXPECT_EQ(prefs.getString("absent"), std::nullopt);
  // contains() looks for the key alone, so a value that getInt() cannot return still counts as
  // present.
  EXPECT_TRUE(prefs.contains("fraction"));
  EXPECT_FALSE(prefs.contains("absent"));
}

TEST_F(PreferencesTest, RemovedKeyStaysRemovedAfterAReload) {
  {
    Preferences prefs(path_);
    prefs.setString("custom_routing_rules", "[]");
    prefs.setString("clash_mode", "rule");
    prefs.remove("custom_routing_rules");
    finish(prefs.flush());
  }
  Preferences reloaded(path_);
  EXPECT_FALSE(reloaded.contains("custom_routing_rules"));
  EXPECT_EQ(reloaded.getString("clash_mode"), "rule");
}

TEST_F(PreferencesTest, MissingFileIsAnEmptyStoreAndIsOnlyCreatedByAWrite) {
  Preferences prefs(path_);
  EXPECT_FALSE(prefs.contains("theme_mode"));
  EXPECT_FALSE(g_file_test(path_.c_str(), G_FILE_TEST_EXISTS));
  // A missing file is a normal first start and must not be treated like a damaged one, which would
  // leave a copy under this name.
  EXPECT_FALSE(g_file_test((path_ + ".corrupt").c_str(), G_FILE_TEST_EXISTS));
  prefs.setString("theme_mode", "dark");
  finish(prefs.flush());
  EXPECT_TRUE(g_file_test(path_.c_str(), G_FILE_TEST_IS_REGULAR));
}

TEST_F(PreferencesTest, FileIsReadableByItsOwnerOnly) {
  Preferences prefs(path_);
  prefs.setString("theme_mode", "light");
  finish(prefs.flush());
  struct stat info {};
  ASSERT_EQ(stat(path_.c_str(), &info), 0);
  // The mask drops the file type bits of st_mode and leaves the permissions.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(PreferencesTest, ChangesMadeWhileAWriteRunsAllReachTheFile) {
  Preferences prefs(path_);
  // Ten changes follow each other with no wait, so later ones can arrive while an earlier write is
  // still running. The intermediate values may be skipped, but the last one, 12459, has to reach
  // the file.
  for (int port = 12450; port < 12460; ++port) prefs.setInt("mixed_port", port);
  prefs.setString("clash_mode", "global");
  // Removing a key that is not there must not disturb the changes still waiting to be written.
  prefs.remove("missing");
  finish(prefs.flush());
  // A change after a completed flush has to start a write of its own.
  prefs.setBool("allow_lan", false);
  finish(prefs.flush());
  Preferences reloaded(path_);
  EXPECT_EQ(reloaded.getInt("mixed_port"), 12459);
  EXPECT_EQ(reloaded.getString("clash_mode"), "global");
  EXPECT_EQ(reloaded.getBool("allow_lan"), false);
}

// The temporary store is gone at the end of its statement and nobody waited for it, so the write
// must not depend on the object that began it.
TEST_F(PreferencesTest, WriteStartedBeforeTheStoreIsDestroyedStillCompletes) {
  { Preferences(path_).setString("theme_mode", "dark"); }
  // The main loop has to run for the write to go on. The file appears whole, so its presence is
  // enough to wait for.
  ASSERT_TRUE(testing_support::pumpUntil([&] { return readFile(path_).has_value(); }));
  EXPECT_EQ(Preferences(path_).getString("theme_mode"), "dark");
}

// A change the user waits on is only reported kept once it is on disk.
TEST_F(PreferencesTest, CommitRaisesWhenTheWriteFailsAndNotOnceItSucceeds) {
  Preferences unwritable(dir_.file("missing folder/preferences.json"));
  unwritable.setBool("allow_lan", true);
  EXPECT_THROW(finish(unwritable.commit()), PreferencesWriteError);

  Preferences prefs(path_);
  prefs.setBool("allow_lan", true);
  EXPECT_NO_THROW(finish(prefs.commit()));
  EXPECT_EQ(Preferences(path_).getBool("allow_lan"), true);
}

TEST_F(PreferencesTest, FailedWriteIsLoggedNotFatalAndKeepsTheValueInMemory) {
  // The parent folder does not exist, so the write fails. The flush must still complete, otherwise
  // finish() would have nothing to return from.
  Preferences prefs(dir_.file("missing folder/preferences.json"));
  prefs.setString("theme_mode", "dark");
  finish(prefs.flush());
  EXPECT_EQ(prefs.getString("theme_mode"), "dark");
}

struct CorruptCase {
  std::string name;
  std::string contents;
};

void PrintTo(const CorruptCase& c, std::ostream* out) {
  *out << c.name;
}

class CorruptPreferencesTest : public PreferencesTest,
                               public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptPreferencesTest, LoadsEmptyKeepsTheFileAsideAndWritesAFreshOne) {
  dir_.write("preferences.json", GetParam().contents);
  {
    Preferences prefs(path_);
    EXPECT_FALSE(prefs.contains("theme_mode"));
    // The damaged contents are already set aside when the constructor returns, before any new
    // write could replace them.
    EXPECT_EQ(readFile(path_ + ".corrupt"), GetParam().contents);
    prefs.setString("theme_mode", "dark");
    finish(prefs.flush());
  }
  Preferences reloaded(path_);
  EXPECT_EQ(reloaded.getString("theme_mode"), "dark");
  // Neither the new write nor the second load may touch the copy, which is the user's one chance
  // to recover the old values.
  EXPECT_EQ(readFile(path_ + ".corrupt"), GetParam().contents);
}

// An existing but empty file counts as damaged, unlike a missing one. The array and the bare
// string are valid JSON but not an object with keys. The NUL bytes need the length constructor,
// since a literal would end at the first of them. The names become part of the test names, so they
// hold letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Contents, CorruptPreferencesTest,
    ::testing::Values(CorruptCase{"Empty", ""}, CorruptCase{"Truncated", R"({"theme_mode": "da)"},
                      CorruptCase{"NotJson", "theme_mode=dark"},
                      CorruptCase{"Array", R"(["theme_mode", "dark"])"},
                      CorruptCase{"BareString", R"("dark")"},
                      CorruptCase{"InvalidUtf8", "{\"selected_node\": \"\xff\xfe\"}"},
                      CorruptCase{"NulBytes", std::string(64, '\0')}),
    [](const auto& info) { return info.param.name; });

// A version's text: its number, then a letter that depends on the number,
// repeated until the text is large enough that writing it takes a while.
constexpr std::size_t kPayloadSize = 256 << 10;

// Version 1 gives "1:" and then the letter b up to 262144 characters. Version 27 has the same
// letter, so the number in front is needed to tell them apart.
std::string versionText(int version) {
  std::string text = std::to_string(version) + ":";
  text.resize(kPayloadSize, static_cast<char>('a' + version % 26));
  return text;
}

// The version whose text this is, or -1 when it is not one of them.
int versionOf(const std::string& text) {
  const auto colon = text.find(':');
  // At most nine digits may stand before the colon, which keeps the number within the range of int
  // for atoi.
  if (colon == std::string::npos || colon == 0 || colon > 9) return -1;
  const int version = std::atoi(text.substr(0, colon).c_str());
  // The whole text is rebuilt and compared, so a text that begins as version 12 but ends in
  // another version's letters gives -1.
  return text == versionText(version) ? version : -1;
}

// Set in the copy of this test program that plays the writer.
constexpr const char* kWriterVariable = "PREFERENCES_TEST_WRITE_UNTIL_KILLED";

// Beside the file once the writer has replaced it at least once.
std::string startedMark(const std::string& path) {
  return path + ".started";
}

// Each version is flushed before the next begins, so the file is replaced again and again until
// the process is killed.
[[noreturn]] void writeVersionsUntilKilled(const std::string& path) {
  Preferences prefs(path);
  for (int version = 1;; ++version) {
    prefs.setString("payload", versionText(version));
    finish(prefs.flush());
    // The mark is made after the flush, so whoever sees it knows that version 1 or a later one is
    // in the file.
    if (version == 1) g_file_set_contents(startedMark(path).c_str(), "", 0, nullptr);
  }
}

// Starts this test again in a new process, as the writer of `path`.
GPid startWriter(const std::string& path) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // The filter limits the new process to the running test, which finds the variable set and
  // becomes the writer.
  const std::string filter =
      std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  gchar* argv[] = {const_cast<gchar*>("/proc/self/exe"), const_cast<gchar*>(filter.c_str()),
                   nullptr};
  // g_environ_setenv takes over the list it is given and returns the one to use. The variable is
  // set in this copy alone, so the parent does not turn into a writer itself.
  gchar** envp = g_environ_setenv(g_get_environ(), kWriterVariable, path.c_str(), TRUE);
  GPid pid = 0;
  GError* error = nullptr;
  const gboolean started = g_spawn_async(
      nullptr, argv, envp,
      static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL), nullptr,
      nullptr, &pid, &error);
  g_strfreev(envp);
  if (!started) {
    ADD_FAILURE() << error->message;
    g_error_free(error);
    return 0;
  }
  return pid;
}

// A missing file gives -1, which differs from any real size and so counts as not whole.
off_t sizeOf(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_size : -1;
}

// Every version's file has the same size (the texts are padded to one
// length), so a reader that looks at the file over and over while the writer
// runs must always find that size: anything else is a file caught half
// written. Looking is cheap, so even a short half-written moment is seen.
bool alwaysWholeDuring(const std::string& path, off_t wholeSize,
                       std::chrono::milliseconds duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  // The file is looked at before the clock, so a duration of 0 ms still gives one look.
  do {
    if (sizeOf(path) != wholeSize) return false;
  } while (std::chrono::steady_clock::now() < end);
  return true;
}

// The writer is killed at a moment that differs every round, once it has
// replaced the file at least once; until then the file is read as another
// program would read it.
TEST(PreferencesCrash, ProcessKilledDuringAWriteLeavesTheOldOrTheNewFileNeverGarbage) {
  // In the spawned copy this call does not return. It has to come before the rounds, or the writer
  // would start writers of its own.
  if (const char* path = g_getenv(kWriterVariable)) writeVersionsUntilKilled(path);

  for (int delayMs : {0, 2, 5, 9, 14, 20, 27, 35, 44, 54, 65, 77, 90, 104, 119, 135}) {
    SCOPED_TRACE("killed " + std::to_string(delayMs) + " ms after its first write");
    TempDir round;
    const std::string path = round.file("preferences.json");
    Preferences initial(path);
    initial.setString("payload", versionText(0));
    finish(initial.flush());
    // Version 0 gives the size to compare with, since the later versions are padded to the same
    // length.
    const off_t wholeSize = sizeOf(path);

    const GPid writer = startWriter(path);
    ASSERT_GT(writer, 0);
    const bool replaced = testing_support::pumpUntil(
        [&] { return g_file_test(startedMark(path).c_str(), G_FILE_TEST_EXISTS); },
        std::chrono::seconds(30));
    // This is also the delay before the kill: a round of 20 ms watches the file for that long and
    // then ends the writer.
    const bool whole = alwaysWholeDuring(path, wholeSize, std::chrono::milliseconds(delayMs));
    // The writer is killed and collected before the results are judged, so a failed check on them
    // does not leave it running.
    ASSERT_EQ(kill(writer, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    g_spawn_close_pid(writer);
    ASSERT_TRUE(replaced) << "the writer never replaced the file";
    // An ending by any other cause would mean that the writer had stopped by itself and the kill
    // interrupted nothing.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended early";
    EXPECT_TRUE(whole) << "a reader found the file half written while the writer ran";

    const Preferences reloaded(path);
    EXPECT_FALSE(g_file_test((path + ".corrupt").c_str(), G_FILE_TEST_EXISTS));
    const auto payload = reloaded.getString("payload");
    ASSERT_TRUE(payload.has_value());
    // The mark was seen, so version 0 must be gone. A result of 0 would be the old file, and -1 a
    // damaged text.
    EXPECT_GE(versionOf(*payload), 1) << "the file holds a mix of versions";
  }
}

}  // namespace
}  // namespace app
