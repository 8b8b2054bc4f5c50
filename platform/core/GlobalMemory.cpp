#include "platform/core/GlobalMemory.h"

#include <mutex>
#include <stdexcept>
#include <new>
#include <unordered_set>
#include <vector>

namespace {

struct Block {
    std::vector<unsigned char> bytes;
    int locks = 0;
};

// Handles are checked against the live blocks, so a stale or foreign handle
// gives nullptr instead of reaching freed memory.
std::mutex& BlockMutex()
{
    static std::mutex m;
    return m;
}

std::unordered_set<Block*>& Blocks()
{
    static std::unordered_set<Block*> blocks;
    return blocks;
}

Block* Live(HGLOBAL h)
{
    auto* b = static_cast<Block*>(h);
    return b && Blocks().count(b) ? b : nullptr;
}

} // namespace

HGLOBAL GlobalAlloc(UINT, SIZE_T dwBytes)
{
    Block* b = new (std::nothrow) Block;
    if (!b)
        return nullptr;
    try {
        // Room for at least one byte, so a locked block always has an address.
        b->bytes.reserve(dwBytes ? dwBytes : 1);
        b->bytes.resize(dwBytes);
    } catch (const std::exception&) {
        // Out of memory, or a size no block can have (length_error).
        delete b;
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(BlockMutex());
    Blocks().insert(b);
    return b;
}

LPVOID GlobalLock(HGLOBAL hMem)
{
    std::lock_guard<std::mutex> lock(BlockMutex());
    Block* b = Live(hMem);
    if (!b)
        return nullptr;
    ++b->locks;
    return b->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL hMem)
{
    std::lock_guard<std::mutex> lock(BlockMutex());
    Block* b = Live(hMem);
    if (!b || b->locks == 0)
        return FALSE;
    return --b->locks > 0 ? TRUE : FALSE;
}

SIZE_T GlobalSize(HGLOBAL hMem)
{
    std::lock_guard<std::mutex> lock(BlockMutex());
    Block* b = Live(hMem);
    return b ? b->bytes.size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL hMem)
{
    Block* b = nullptr;
    {
        std::lock_guard<std::mutex> lock(BlockMutex());
        b = Live(hMem);
        if (!b)
            return hMem;
        Blocks().erase(b);
    }
    delete b;
    return nullptr;
}
