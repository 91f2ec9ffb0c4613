#include "app/services/singbox/singbox_binary.h"

namespace app {

// The copy of the core program out of the assets is not part of this build
// yet; until it is, there is nothing to install.
Task<void> SingboxBinary::ensureBinaryFromAssetsIfMissing() {
  co_return;
}

}  // namespace app
