#include "app/platform/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/platform/child_checks.h"
#include "tests/platform/temp_dir.h"

namespace app {
namespace {

using test_platform::ChildChecks;
using test_platform::TempDir;

// GLib reads $XDG_DATA_HOME once per process, so this runs in a fresh one
// (which also has its own `root`: gtest runs the test body again there).
// The data folder does not exist yet, as on a fresh account.
[[noreturn]] void checkSupportDirectoryBelow(const std::string& root) {
  const std::string dataHome = root + "/share";
  g_setenv("XDG_DATA_HOME", dataHome.c_str(), TRUE);
  ChildChecks checks;
  const std::string expected = dataHome + "/app.pemtra.app.qiv";
  const std::string first = supportDirectory();
  checks.expect(first == expected, "support directory is " + first + ", not " + expected);
  struct stat info {};
  checks.expect(stat(expected.c_str(), &info) == 0 && S_ISDIR(info.st_mode), "not created");
  checks.expect((info.st_mode & 0777) == 0700, "not private to its owner");
  checks.expect(supportDirectory() == expected, "second use gives another folder");
  TempDir::removeTree(root);
  checks.exitWithResult();
}

TEST(Paths, SupportDirectoryIsCreatedPrivateUnderTheUserDataFolder) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const TempDir root;
  EXPECT_EXIT(checkSupportDirectoryBelow(root.path()), ::testing::ExitedWithCode(0), "");
}

// This program links the app's code itself, so its modules' folder is the
// program's own.
TEST(Paths, ModulesAreLookedForBesideTheCodeThatOpensThem) {
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(besideAppLibrary("libhtml_view.so"), (program.parent_path() / "libhtml_view.so").string());
}

}  // namespace
}  // namespace app
