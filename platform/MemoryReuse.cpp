#include "platform/MemoryReuse.h"

#include <malloc.h>

namespace pv::platform {

void KeepFreedMemoryForReuse()
{
    // Large blocks come from the heap rather than from mappings of their own, and
    // the heap keeps what is freed, so the pages of one save serve the next.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
}

} // namespace pv::platform
