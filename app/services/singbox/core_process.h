#pragma once
// The core program runs as a ChildProcess; the core service's state keeps the
// running one under this name.
#include "app/platform/child_process.h"

namespace app {

using CoreProcess = ChildProcess;

// The core may log for days, and only the last lines explain a failure: its
// standard error is kept to the last 64 KiB, its standard output dropped.
inline constexpr ChildCapture kCoreCapture{.standardOutput = 0, .standardError = 64 * 1024};

}  // namespace app
