#pragma once
// The files the core needs in the support directory: the core program from
// the application's assets, the rule sets, the configuration path.
#include "app/runtime/task.h"

namespace app {

class SingboxBinary {
 public:
  // Installs the core program from the assets when the support directory has
  // none; fails with a user-facing message when that is not possible.
  static Task<void> ensureBinaryFromAssetsIfMissing();
};

}  // namespace app
