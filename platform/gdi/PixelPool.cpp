#include "platform/gdi/PixelPool.h"

#include "platform/gdi/GdiInternal.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <list>
#include <mutex>
#include <unordered_map>

namespace platform {

namespace {

// A page-sized picture is about 2 MB: faulted in 4 KB at a time it costs
// some 500 page faults each time one is made. Buffers that fill whole 2 MB
// extents (or nearly: rounding up may waste at most an eighth) are mapped
// on 2 MB boundaries and offered to the kernel for huge pages, so that one
// fault brings in 2 MB; the rest come from the allocator.
constexpr std::size_t kHugeExtent = 2u << 20;

// The length mapped for a buffer of nBytes, or 0 when it comes from the
// allocator.
std::size_t MappedLength(std::size_t nBytes)
{
    const std::size_t nRounded = (nBytes + kHugeExtent - 1) / kHugeExtent * kHugeExtent;
    return nBytes >= kHugeExtent / 2 && nRounded - nBytes <= nBytes / 8 ? nRounded : 0;
}

void* AllocatePixels(std::size_t nBytes)
{
    const std::size_t nMapped = MappedLength(nBytes);
    if (nMapped == 0)
        return std::malloc(nBytes);
    // Map one extent more than needed and keep the aligned middle.
    const std::size_t nSpan = nMapped + kHugeExtent;
    void* pSpan = ::mmap(nullptr, nSpan, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pSpan == MAP_FAILED)
        return nullptr; // no memory: the picture is not made
    const auto nStart = reinterpret_cast<std::uintptr_t>(pSpan);
    const std::uintptr_t nAligned = (nStart + kHugeExtent - 1) & ~(static_cast<std::uintptr_t>(kHugeExtent) - 1);
    if (nAligned > nStart)
        ::munmap(pSpan, nAligned - nStart);
    const std::uintptr_t nEnd = nStart + nSpan;
    if (nEnd > nAligned + nMapped)
        ::munmap(reinterpret_cast<void*>(nAligned + nMapped), nEnd - (nAligned + nMapped));
    void* p = reinterpret_cast<void*>(nAligned);
    ::madvise(p, nMapped, MADV_HUGEPAGE); // only advice: without huge pages it stays as it is
    return p;
}

void FreePixels(void* p, std::size_t nBytes)
{
    if (!p)
        return;
    const std::size_t nMapped = MappedLength(nBytes);
    if (nMapped == 0)
        std::free(p);
    else
        ::munmap(p, nMapped);
}

struct Buffer {
    void* pBytes = nullptr;
    std::size_t nBytes = 0;
};

struct Pool {
    std::mutex lock;
    // Free buffers, the most recently freed first.
    std::list<Buffer> free;
    std::size_t nFreeBytes = 0;
    // How often each size was asked for: only a size asked for again and
    // again (a page's windows made anew on every visit) is worth keeping;
    // the few sizes of the program's start go back at once, so that they
    // add nothing to its memory.
    std::unordered_map<std::size_t, int> asked;

    // A free buffer of exactly nBytes, or nullptr.
    void* Take(std::size_t nBytes)
    {
        std::lock_guard<std::mutex> guard(lock);
        if (asked.size() >= 1024)
            asked.clear();
        ++asked[nBytes];
        for (auto it = free.begin(); it != free.end(); ++it) {
            if (it->nBytes != nBytes)
                continue;
            void* p = it->pBytes;
            nFreeBytes -= nBytes;
            free.erase(it);
            return p;
        }
        return nullptr;
    }

    void Give(void* p, std::size_t nBytes)
    {
        std::list<Buffer> dropped;
        {
            std::lock_guard<std::mutex> guard(lock);
            const auto it = asked.find(nBytes);
            if (it == asked.end() || it->second < kPixelPoolAskedBeforeKept) {
                FreePixels(p, nBytes);
                return;
            }
            free.push_front(Buffer{p, nBytes});
            nFreeBytes += nBytes;
            // The least recently freed go first when the pool is full.
            while (nFreeBytes > kPixelPoolBytes && !free.empty()) {
                nFreeBytes -= free.back().nBytes;
                dropped.splice(dropped.end(), free, std::prev(free.end()));
            }
        }
        for (const Buffer& b : dropped)
            FreePixels(b.pBytes, b.nBytes);
    }

    void Empty()
    {
        std::list<Buffer> dropped;
        {
            std::lock_guard<std::mutex> guard(lock);
            dropped.swap(free);
            nFreeBytes = 0;
        }
        for (const Buffer& b : dropped)
            FreePixels(b.pBytes, b.nBytes);
    }
};

// Never destroyed: images may outlive every static object.
Pool& ThePool()
{
    static Pool* pool = new Pool;
    return *pool;
}

struct Lease {
    void* pBytes;
    std::size_t nBytes;
};

void GiveBack(void* pInfo)
{
    auto* lease = static_cast<Lease*>(pInfo);
    ThePool().Give(lease->pBytes, lease->nBytes);
    delete lease;
}

} // namespace

QImage PooledImage(QSize size, QImage::Format format)
{
    if (size.isEmpty())
        return QImage();
    const int nDepth = QImage::toPixelFormat(format).bitsPerPixel();
    const qsizetype nLine = ((static_cast<qsizetype>(size.width()) * nDepth + 31) / 32) * 4;
    const std::size_t nBytes = static_cast<std::size_t>(nLine) * static_cast<std::size_t>(size.height());
    if (nDepth != 32 || nBytes < kPixelPoolSmallest || nBytes > kPixelPoolBytes)
        return QImage(size, format);
    void* p = ThePool().Take(nBytes);
    if (!p)
        p = AllocatePixels(nBytes);
    if (!p)
        return QImage();
    return QImage(static_cast<uchar*>(p), size.width(), size.height(), nLine, format, GiveBack, new Lease{p, nBytes});
}

PixelPoolState PixelPoolNow()
{
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> guard(pool.lock);
    return PixelPoolState{pool.free.size(), pool.nFreeBytes};
}

void EmptyPixelPool()
{
    ThePool().Empty();
}

} // namespace platform
