// Installing the core program and the rule sets from the assets.
#include "app/services/singbox/singbox_binary.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/platform/assets.h"
#include "app/platform/file_io.h"
#include "app/platform/localization.h"
#include "app/platform/paths.h"
#include "app/runtime/app_error.h"
#include "tests/services/log/log_capture.h"
#include "tests/services/panel/ring_lines.h"
#include "tests/support/run_task.h"

namespace app {
namespace {

using test_services::ringLinesWith;
using testing_support::runToEnd;

// GLib replaces the XXXXXX and creates the folder under the system's temporary directory. The
// returned string belongs to the caller, so it is copied and then freed; removing the folder is
// left to whoever asked for it.
std::string makeTempDir() {
  gchar* dir = g_dir_make_tmp("assets-XXXXXX", nullptr);
  std::string path(dir);
  g_free(dir);
  return path;
}

// Parent folders are created first because an ofstream creates a file but never its folder. An
// existing file is truncated, so a test can ship a second version over the first, and the
// temporary stream is closed before the function returns.
void writeText(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string readText(const std::string& path) {
  return runToEnd(readWholeFile(path));
}

class SingboxBinaryTest : public test_services::LogCapture {
 protected:
  void SetUp() override {
    LogCapture::SetUp();
    // The bundle is shared by the whole process, so its old directory is kept here and put back in
    // TearDown.
    previousAssets_ = Assets::bundle().dataDirectory();
    assets_ = makeTempDir();
    Assets::bundle().setDataDirectory(assets_);
    // Files installed by an earlier test would turn the next one into a second start. A name that
    // does not exist just makes g_unlink fail, which is ignored.
    for (const char* name : {"core", "core.new", "geoip-cn.srs", "geosite-cn.srs"}) {
      g_unlink((supportDirectory() + "/" + name).c_str());
    }
  }
  void TearDown() override {
    // The bundle is pointed back before the folder goes, so it never names a deleted directory.
    Assets::bundle().setDataDirectory(previousAssets_);
    std::filesystem::remove_all(assets_);
    LogCapture::TearDown();
  }

  void shipCore(const std::string& contents) { writeText(assets_ + "/" + SingboxBinary::kCoreAsset, contents); }

  std::string previousAssets_;
  std::string assets_;
};

TEST_F(SingboxBinaryTest, FirstStartInstallsAnExecutableCoreAndTheSecondLeavesIt) {
  shipCore("#!/bin/sh\necho core v1\n");
  EXPECT_TRUE(runToEnd(SingboxBinary::ensureBinaryFromAssetsIfMissing()));
  const std::string core = SingboxBinary::_binaryPath();
  EXPECT_EQ(readText(core), "#!/bin/sh\necho core v1\n");
  EXPECT_TRUE(g_file_test(core.c_str(), G_FILE_TEST_IS_EXECUTABLE));
  // The ".new" sibling must not outlive a successful install.
  EXPECT_FALSE(fileExists(core + ".new"));
  EXPECT_EQ(SingboxBinary::resolveRunnableBinaryPath(), core);

  // False means nothing was installed; the log line below confirms that the existing file was the
  // reason.
  EXPECT_FALSE(runToEnd(SingboxBinary::ensureBinaryFromAssetsIfMissing()));
  EXPECT_EQ(ringLinesWith("[SingboxBinary] binary already exists, skipping import").size(), 1u);
}

TEST_F(SingboxBinaryTest, OnlyACoreOfAnotherSizeReplacesTheInstalledOne) {
  shipCore("core-A");
  runToEnd(SingboxBinary::ensureBinaryFromAssetsIfMissing());
  shipCore("core-B");  // same size: taken as the same version
  EXPECT_FALSE(runToEnd(SingboxBinary::ensureBinaryFromAssetsIfMissing()));
  EXPECT_EQ(readText(SingboxBinary::_binaryPath()), "core-A");

  // This content has 14 bytes against the installed 6, so the sizes differ and the import runs
  // again. The log line checked below carries exactly these two numbers.
  shipCore("core-version-2");
  EXPECT_TRUE(runToEnd(SingboxBinary::ensureBinaryFromAssetsIfMissing()));
  EXPECT_EQ(readText(SingboxBinary::_binaryPath()), "core-version-2");
  EXPECT_EQ(ringLinesWith("[SingboxBinary] asset binary size changed (6 → 14), will re-import").size(), 1u);
}

TEST_F(SingboxBinaryTest, WithoutTheBundleACoreInTheWorkingDirectoryIsUsed) {
  // No core is shipped into assets_ here, so only the path relative to the current directory can
  // supply one.
  const std::string workDir = makeTempDir();
  writeText(workDir + "/" + SingboxBinary::kCoreAsset, "core from the working directory");
  gchar* previous = g_get_current_dir();
  ASSERT_EQ(g_chdir(workDir.c_str()), 0);
  // The result is held in a variable and checked only after the directory is restored, since the
  // current directory belongs to the whole process and later tests depend on it.
  const bool installed = runToEnd(SingboxBinary::ensureBinaryFromAssetsIfMissing());
  g_chdir(previous);
  g_free(previous);
  EXPECT_TRUE(installed);
  EXPECT_EQ(readText(SingboxBinary::_binaryPath()), "core from the working directory");
  std::filesystem::remove_all(workDir);
}

TEST_F(SingboxBinaryTest, AMissingCoreIsReportedWithTheAssetName) {
  try {
    runToEnd(SingboxBinary::ensureBinaryFromAssetsIfMissing());
    ADD_FAILURE() << "no core asset must fail";
  } catch (const AppError& error) {
    EXPECT_EQ(error.what(), tr("singbox.binary_not_found", "assets/singbox/sing-box"));
  }
  // A failed import must leave no partial core behind.
  EXPECT_FALSE(fileExists(SingboxBinary::_binaryPath()));
}

TEST_F(SingboxBinaryTest, RuleSetsAreCopiedUnlessAFileOfTheSameSizeIsThere) {
  shipCore("core");
  writeText(assets_ + "/assets/singbox/geoip-cn.srs", "shipped geoip");
  // This file has 18 bytes and the shipped one 23, so it is replaced even though it was there
  // first. The geoip file has no installed counterpart and is simply copied.
  writeText(supportDirectory() + "/geosite-cn.srs", "downloaded earlier");
  writeText(assets_ + "/assets/singbox/geosite-cn.srs", "shipped geosite, longer");
  runToEnd(SingboxBinary::ensureBinaryFromAssetsIfMissing());
  EXPECT_EQ(readText(supportDirectory() + "/geoip-cn.srs"), "shipped geoip");
  EXPECT_EQ(readText(supportDirectory() + "/geosite-cn.srs"), "shipped geosite, longer");

  // Both texts have 15 bytes. Only the size is compared, so the differing content goes unnoticed
  // and the installed file stays.
  writeText(supportDirectory() + "/geoip-cn.srs", "SAME SIZE GEOIP");
  writeText(assets_ + "/assets/singbox/geoip-cn.srs", "shipped geoip!!");
  runToEnd(SingboxBinary::ensureBinaryFromAssetsIfMissing());
  EXPECT_EQ(readText(supportDirectory() + "/geoip-cn.srs"), "SAME SIZE GEOIP");
}

}  // namespace
}  // namespace app
