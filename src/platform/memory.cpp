/*
 * Passes the range to madvise, ignoring its result, where MADV_HUGEPAGE is defined.
 */
#include "platform/memory.h"

#include <sys/mman.h>

namespace plat {

void AdviseLargePages(void* p, size_t bytes) {
#ifdef MADV_HUGEPAGE
  madvise(p, bytes, MADV_HUGEPAGE);
#else
  (void)p;
  (void)bytes;
#endif
}

}  // namespace plat
