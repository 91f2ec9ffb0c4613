#include "app/services/singbox/installed_core_check.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "app/platform/assets.h"
#include "app/platform/file_io.h"
#include "app/platform/localization.h"
#include "app/runtime/app_error.h"
#include "app/services/log/app_logger.h"
#include "app/services/singbox/singbox_binary.h"

namespace app {
namespace {

[[noreturn]] void refuse(const std::string& reason) {
  appLogger.error("[SingboxService] TUN permission refused: " + reason);
  throw AppError(tr("singbox.permission_failed", reason));
}

std::string realPathOf(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return {};
  std::string result(resolved);
  free(resolved);
  return result;
}

void checkFolder(const std::string& folder) {
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0) refuse("the support folder cannot be examined");
  if (S_ISLNK(info.st_mode) || !S_ISDIR(info.st_mode)) refuse("the support folder is not a real folder");
  if (info.st_uid != getuid()) refuse("the support folder belongs to another user");
  if ((info.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) {
    refuse("the support folder cannot be made private");
  }
}

CheckedCore checkFile(const std::string& folder) {
  const std::string path = SingboxBinary::_binaryPath();
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) refuse("the installed core is missing");
  if (S_ISLNK(info.st_mode)) refuse("the installed core is a link");
  if (!S_ISREG(info.st_mode)) refuse("the installed core is not a regular file");
  if (info.st_uid != getuid()) refuse("the installed core belongs to another user");
  if (info.st_nlink != 1) refuse("the installed core has other names");
  const std::string real = realPathOf(path);
  if (real.empty() || real != realPathOf(folder) + "/core") {
    refuse("the installed core is not where it should be");
  }
  return CheckedCore{path, info.st_dev, info.st_ino};
}

Task<std::string> sha256Of(std::string path) {
  Task<std::string> reading = readWholeFile(std::move(path));
  const std::string bytes = co_await reading;
  gchar* digest = g_compute_checksum_for_data(
      G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string result(digest);
  g_free(digest);
  co_return result;
}

Task<void> compareWithBundle(std::string path) {
  const std::string shipped = Assets::bundle().path(SingboxBinary::kCoreAsset);
  std::string expected;
  std::string actual;
  try {
    Task<std::string> hashingShipped = sha256Of(shipped);
    expected = co_await hashingShipped;
    Task<std::string> hashingInstalled = sha256Of(path);
    actual = co_await hashingInstalled;
  } catch (const std::exception&) {
    refuse("the core could not be compared with the bundle's");
  }
  if (actual != expected) refuse("the installed core is not the bundle's core");
}

}  // namespace

Task<CheckedCore> InstalledCoreCheck::verify() {
  const std::string folder = SingboxBinary::_baseDir();
  checkFolder(folder);
  CheckedCore core = checkFile(folder);
  Task<void> comparing = compareWithBundle(core.path);
  co_await comparing;
  // The content was read through the path: it must still name that file.
  const CheckedCore again = checkFile(folder);
  if (again.device != core.device || again.inode != core.inode) {
    refuse("the installed core was replaced while it was checked");
  }
  co_return core;
}

Task<void> InstalledCoreCheck::confirmUnchanged(CheckedCore core) {
  try {
    Task<CheckedCore> checking = verify();
    const CheckedCore now = co_await checking;
    if (now.device == core.device && now.inode == core.inode) co_return;
  } catch (const std::exception&) {
    // Handled below: whatever is there now is not the file that was checked.
  }
  g_unlink(core.path.c_str());
  refuse("the installed core changed while the permission was granted; it was removed");
}

}  // namespace app
