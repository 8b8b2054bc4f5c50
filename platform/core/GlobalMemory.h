// Global memory blocks: the handle-based blocks that packed DIBs, documents
// of the rich-text kit and clipboard data travel in. A block is reached
// through GlobalLock; its handle stays valid until GlobalFree. Every block
// starts zero-filled, so GMEM_ZEROINIT is the same as none.
#pragma once

#include "platform/core/Types.h"

#include <cstddef>

typedef std::size_t SIZE_T;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// nullptr when the memory cannot be had.
HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
// The block's bytes, or nullptr for a handle that is not a live block.
LPVOID GlobalLock(HGLOBAL hMem);
// FALSE once the lock count is back to 0 (as the platform reports it).
BOOL GlobalUnlock(HGLOBAL hMem);
// The size given at allocation; 0 for a handle that is not a live block.
SIZE_T GlobalSize(HGLOBAL hMem);
// nullptr on success; the handle back when it is not a live block.
HGLOBAL GlobalFree(HGLOBAL hMem);
