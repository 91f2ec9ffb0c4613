#include "app/runtime/memory_release.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/runtime/main_loop.h"

namespace app {

void releaseFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

Task<void> releaseFreedMemorySoon() {
  co_await nextIteration();
  releaseFreedMemory();
}

}  // namespace app
