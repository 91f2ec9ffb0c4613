#pragma once
// The sing-box core process and the desktop proxy settings that point at it.
// Only the operations the start-up and the exit need exist so far; starting,
// reloading and the process-wide core state come with the core service.
#include "app/runtime/task.h"

namespace app {

class SingboxService {
 public:
  // Stops the core and any orphan left by an earlier run. This build starts
  // no core yet, so there is nothing to stop and it completes at once.
  static Task<void> stop();
  // Turns the desktop's system proxy off through the host's system-proxy
  // plug-in. Fails when there is no such plug-in or no desktop setting could
  // be written; callers at start-up and exit ignore that.
  static Task<void> clearSystemProxy();
};

}  // namespace app
