#include "app/runtime/memory_release.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace app {

void releaseFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace app
