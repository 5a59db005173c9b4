#include "platform/FreedMemory.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tesk {

void returnFreedMemoryToTheSystem() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void mapLargeBlocksApart() {
#if defined(__GLIBC__)
    // A fixed threshold also stops its adjustment.
    mallopt(M_MMAP_THRESHOLD, largeBlockBytes);
#endif
}

}  // namespace tesk
