// AllocationArenas: glibc's M_ARENA_MAX.
#include "platform/AllocationArenas.h"

#include <malloc.h>

namespace arvelon::platform {

void BoundAllocationArenas() {
#if defined(M_ARENA_MAX)
    // A static's initializer runs once even under concurrent callers, so repeated calls never
    // reach mallopt again.
    static const bool bounded = ::mallopt(M_ARENA_MAX, kAllocationArenas) == 1;
    // A refused bound goes unreported.
    static_cast<void>(bounded);
#endif
}

}  // namespace arvelon::platform
