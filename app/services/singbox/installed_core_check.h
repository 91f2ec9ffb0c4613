#pragma once
// The checks that stand between the TUN permission prompt and root: the
// capabilities go only to the core installed in the support directory, and
// only while that file is exactly the bundle's core. Another process of the
// user could otherwise swap the file, or a folder on its path, while the
// prompt is open and have root grant a program of its choosing.
#include <sys/types.h>

#include <string>

#include "app/runtime/task.h"

namespace app {

struct CheckedCore {
  std::string path;
  dev_t device = 0;
  ino_t inode = 0;
};

class InstalledCoreCheck {
 public:
  // The installed core when the support directory is a real folder of the
  // user's that only the user may enter (made so when it is the user's), and
  // the core in it is a regular file of the user's, no link, whose real path
  // is that path and whose content has the bundle core's SHA-256. Throws
  // AppError("singbox.permission_failed", reason) otherwise.
  static Task<CheckedCore> verify();
  // The checked file is still the same file with the same content. When it
  // is not, it is removed (it may carry capabilities meant for the core) and
  // AppError is thrown.
  static Task<void> confirmUnchanged(CheckedCore core);
};

}  // namespace app
