/*
 * Adds glibc's figures for ordinary and separately mapped allocations.
 */
#include "platform/core/HeapUse.h"

#include <malloc.h>

namespace platform {

std::size_t HeapBytesInUse()
{
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

} // namespace platform
