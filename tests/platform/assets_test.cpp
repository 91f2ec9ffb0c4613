/*
 * Checks how Assets finds and reads files below a data folder, and how that folder is chosen. The
 * reading test builds its own temporary tree, while the choice is tested both with a data folder
 * beside the executable and without one, where the source tree is used.
 */
#include "app/platform/assets.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "tests/platform/temp_dir.h"

namespace app {
namespace {

using test_platform::TempDir;

// Resolves symbolic links so that two spellings of one folder compare equal. A path that cannot be
// resolved is returned as given. realpath allocates the result, so it is freed here; free accepts
// null.
std::string realPath(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  std::string result = resolved != nullptr ? resolved : path;
  free(resolved);
  return result;
}

// The checkout the tests belong to, as ctest announces it.
std::string sourceDir() {
  const char* dir = g_getenv("APP_SOURCE_DIR");
  return dir != nullptr ? dir : "";
}

TEST(Assets, ReadsFilesBelowItsDataFolder) {
  TempDir dir;
  // The length is given because the first byte is zero and would end a C string at once: four
  // binary bytes and six of "<svg/>" make 10.
  const std::string bytes("\x00\x01\xff\xfe<svg/>", 10);
  dir.write("assets/flags/xx.svg", bytes);
  dir.write("assets/translations/en.json", "{\"app\": {}}");
  g_mkdir_with_parents(dir.file("assets/singbox").c_str(), 0700);
  const Assets assets(dir.path());

  EXPECT_EQ(assets.path("assets/flags/xx.svg"), dir.file("assets/flags/xx.svg"));
  EXPECT_TRUE(assets.exists("assets/flags/xx.svg"));
  EXPECT_EQ(assets.readText("assets/translations/en.json"), "{\"app\": {}}");
  EXPECT_EQ(assets.readBytes("assets/flags/xx.svg"),
            std::vector<std::uint8_t>(bytes.begin(), bytes.end()));

  EXPECT_FALSE(assets.exists("assets/singbox")) << "a folder is not an asset";
  EXPECT_FALSE(assets.exists("assets/flags/zz.svg"));
  // A missing file gives no value, which keeps it apart from an empty one.
  EXPECT_EQ(assets.readText("assets/flags/zz.svg"), std::nullopt);
  EXPECT_EQ(assets.readBytes("assets/flags/zz.svg"), std::nullopt);
}

TEST(Assets, BundleDataFolderBesideTheExecutableComesFirst) {
  TempDir bundle;
  bundle.write("data/assets/translations/zh-CN.json", "{}");
  EXPECT_EQ(Assets::besideExecutable(bundle.path()).dataDirectory(), bundle.file("data"));
}

TEST(Assets, ProgramOutsideABundleReadsTheSourceTree) {
  // Without the variable there is no folder to compare with.
  if (sourceDir().empty()) GTEST_SKIP() << "APP_SOURCE_DIR is set by ctest";
  TempDir buildFolder;
  EXPECT_EQ(realPath(Assets::besideExecutable(buildFolder.path()).dataDirectory()),
            realPath(sourceDir()));
  // The test program itself lives in the build tree.
  EXPECT_EQ(realPath(Assets::bundle().dataDirectory()), realPath(sourceDir()));
  EXPECT_TRUE(Assets::bundle().exists("assets/translations/zh-CN.json"));
}

}  // namespace
}  // namespace app
