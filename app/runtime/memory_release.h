#pragma once
// Gives the heap's free pages back to the system. A burst of work (a large
// subscription parsed, its configuration built, thousands of latency
// look-ups) frees nearly everything it allocated, yet the allocator keeps
// those pages for later: without this the app stays tens of megabytes
// larger for as long as it runs. Call it once such a burst has ended.
#include "app/runtime/task.h"

namespace app {

void releaseFreedMemory();
// The same after the views have drawn what the burst's end changed, on a
// worker thread so the loop goes on meanwhile.
Task<void> releaseFreedMemorySoon();

}  // namespace app
