#pragma once
// The tray. This platform has no tray icon or menu: the host registers a tray
// plug-in and nothing calls it, so start, refresh after a language change and
// shutdown before exit are all this one call.
#include "app/runtime/task.h"

namespace app {

class TrayService {
 public:
  // Completes at once.
  static Task<void> init();
};

}  // namespace app
