// How much the process's heap holds in live allocations, for checks that
// repeated work (a page shown again and again) leaves nothing behind.
#pragma once

#include <cstddef>

namespace platform {
// Bytes of the heap's live allocations, small and large, in every arena.
std::size_t HeapBytesInUse();
} // namespace platform
