// Pixel buffers kept for reuse. Windows, off-screen bitmaps and block
// copies take and give back buffers of the same few sizes (a page's size,
// its elements' sizes) on every page change; a buffer the allocator gives
// back to the system has to be faulted in again, page by page, when the
// next one is made. The pool keeps recently freed large buffers of sizes
// asked for again and again (up to a bounded total) and hands them out again
// for pictures of the same size (platform::PooledImage, inside the
// platform layer).
#pragma once

#include <cstddef>

namespace platform {

// What the pool holds now: free buffers and their bytes.
struct PixelPoolState {
    std::size_t nFreeBuffers = 0;
    std::size_t nFreeBytes = 0;
};
PixelPoolState PixelPoolNow();

// Gives every free buffer back to the allocator.
void EmptyPixelPool();

// The most the pool keeps free, and the smallest buffer it keeps.
constexpr std::size_t kPixelPoolBytes = 16u << 20;
constexpr std::size_t kPixelPoolSmallest = 64u << 10;
// How many times a size is asked for before freed buffers of it are kept.
constexpr int kPixelPoolAskedBeforeKept = 5;

} // namespace platform
