#include "app/runtime/memory_release.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/runtime/main_loop.h"
#include "app/runtime/worker_thread.h"

namespace app {

void releaseFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

Task<void> releaseFreedMemorySoon() {
  co_await nextIteration();
  // Trimming a heap that held tens of megabytes walks all of it; the
  // allocator may be trimmed from any thread.
  Task<bool> trimming = onWorkerThread([] {
    releaseFreedMemory();
    return true;
  });
  co_await trimming;
}

}  // namespace app
