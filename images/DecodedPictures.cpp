/*
 * Keeps copies of decoded pictures in one process-wide list, ordered by last use and guarded by
 * one mutex. A caller makes a key from the undecoded bytes and asks for the picture; after a miss
 * it can hand in its own decoding under the same key. Pictures are copied both on the way in and
 * on the way out, so no pointer into the list outlives the lock.
 */
#include "images/DecodedPictures.h"

#include "images/PictureBudget.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>

namespace images {

namespace {

// Enough for the pictures of several pages.
constexpr size_t kMaxKeptBytes = size_t {24} << 20;

struct Entry {
    DecodedPictureKey key;
    std::vector<BYTE> dib;
    BOOL bInPart = FALSE;
};

struct Kept {
    std::mutex mutex;
    std::list<Entry> entries; // most recently used first
    // The sum of the dib sizes in entries; whatever adds or drops an entry must change it too.
    size_t bytes = 0;
    int found = 0;
};

Kept& TheKept()
{
    static Kept kept;
    return kept;
}

// FNV-1a over the bytes, eight at a time.
uint64_t Hash(const BYTE* p, size_t n)
{
    uint64_t h = 1469598103934665603ull;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t v;
        // Copied rather than read through a cast pointer, since p + i need not be aligned for a
        // 64-bit read.
        std::memcpy(&v, p + i, 8);
        h = (h ^ v) * 1099511628211ull;
        // Multiplying carries changes only towards the high bits; this folds them back into the
        // low ones.
        h ^= h >> 29;
    }
    for (; i < n; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

} // namespace

DecodedPictureKey KeyOfBytes(PictureReader reader, const std::vector<BYTE>& bytes)
{
    DecodedPictureKey key;
    key.reader = reader;
    key.hash = Hash(bytes.data(), bytes.size());
    // Entries are matched by key alone, without comparing bytes, so the length also tells apart
    // files whose hashes collide.
    key.length = bytes.size();
    return key;
}

BOOL FindDecodedPicture(const DecodedPictureKey& key, BYTE** ppDib, int* pnSize, uint64_t nHeld, BOOL* pbInPart)
{
    Kept& kept = TheKept();
    std::lock_guard<std::mutex> lock(kept.mutex);
    auto it = std::find_if(kept.entries.begin(), kept.entries.end(), [&](const Entry& e) { return e.key == key; });
    if (it == kept.entries.end() || nHeld + it->dib.size() > PictureBudgetRoom())
        return FALSE;
    BYTE* pCopy = new (std::nothrow) BYTE[it->dib.size()];
    if (pCopy == nullptr)
        return FALSE;
    std::memcpy(pCopy, it->dib.data(), it->dib.size());
    // Relinks the node without copying the picture; from here on front() is the entry just found.
    kept.entries.splice(kept.entries.begin(), kept.entries, it);
    ++kept.found;
    *ppDib = pCopy;
    *pnSize = static_cast<int>(kept.entries.front().dib.size());
    if (pbInPart)
        *pbInPart = kept.entries.front().bInPart;
    return TRUE;
}

void KeepDecodedPicture(const DecodedPictureKey& key, const BYTE* pDib, int nSize, BOOL bInPart)
{
    // One picture may take at most a quarter of the limit, 6 MB of 24.
    if (pDib == nullptr || nSize <= 0 || static_cast<size_t>(nSize) > kMaxKeptBytes / 4)
        return;
    Kept& kept = TheKept();
    std::lock_guard<std::mutex> lock(kept.mutex);
    for (const Entry& e : kept.entries)
        if (e.key == key)
            return;
    kept.entries.push_front(Entry {key, std::vector<BYTE>(pDib, pDib + nSize), bInPart});
    kept.bytes += static_cast<size_t>(nSize);
    // Drops from the least recently used end: 22 MB kept plus a new 5 MB makes 27, so entries go
    // until 24 or less remain. The new one, at the front, always stays.
    while (kept.bytes > kMaxKeptBytes && !kept.entries.empty()) {
        kept.bytes -= kept.entries.back().dib.size();
        kept.entries.pop_back();
    }
}

void ForgetDecodedPictures()
{
    Kept& kept = TheKept();
    std::lock_guard<std::mutex> lock(kept.mutex);
    kept.entries.clear();
    kept.bytes = 0;
}

int DecodedPicturesFound()
{
    Kept& kept = TheKept();
    std::lock_guard<std::mutex> lock(kept.mutex);
    return kept.found;
}

} // namespace images
