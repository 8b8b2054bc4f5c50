/*
 * Keeps an image's hot-spot regions as heap objects owned by the array: a region comes in as a
 * private copy and is deleted on removal, replacement or destruction. Mouse lookups go through
 * HitTest, on which FindTriggered builds. Pack and Unpack turn the regions into one little-endian
 * block and back, each region handling its own part. Region order decides which of two overlapping
 * regions wins, and the stored block keeps it.
 */
#include "images/HotspotArray.h"

#include "platform/core/StringArray.h"
#include "store/LittleEndian.h"

#include <algorithm>
#include <cstring>
#include <new>

IMPLEMENT_DYNAMIC(CHotspotArray, CPtrArray)

namespace {

CPointArray* CopyOf(const CPointArray& region)
{
    CPointArray* copy = new CPointArray;
    copy->Copy(region);
    return copy;
}

} // namespace

CHotspotArray::CHotspotArray() = default;

CHotspotArray::~CHotspotArray()
{
    for (CPointArray* region : m_regions)
        delete region;
}

int CHotspotArray::Add(CPointArray& region)
{
    region.m_nId = m_nNextId++;
    m_regions.push_back(CopyOf(region));
    return GetUpperBound();
}

void CHotspotArray::SetAt(int nIndex, const CPointArray* pRegion)
{
    if (!pRegion || nIndex < 0 || nIndex >= GetSize())
        return;
    // The copy is made before the old region is deleted, so pRegion may be the very object in this
    // slot.
    CPointArray* copy = CopyOf(*pRegion);
    delete m_regions[size_t(nIndex)];
    m_regions[size_t(nIndex)] = copy;
}

void CHotspotArray::SetAtGrow(int nIndex, const CPointArray* pRegion)
{
    if (!pRegion || nIndex < 0)
        return;
    // The array never holds a null pointer: new slots get empty regions.
    while (GetSize() <= nIndex)
        m_regions.push_back(new CPointArray);
    SetAt(nIndex, pRegion);
}

void CHotspotArray::RemoveAt(int nIndex, int nCount)
{
    if (nIndex < 0 || nCount <= 0 || nIndex >= GetSize())
        return;
    int end = std::min(GetSize(), nIndex + nCount);
    for (int i = nIndex; i < end; ++i)
        delete m_regions[size_t(i)];
    m_regions.erase(m_regions.begin() + nIndex, m_regions.begin() + end);
}

void CHotspotArray::RemoveAll()
{
    for (CPointArray* region : m_regions)
        delete region;
    m_regions.clear();
}

void CHotspotArray::Copy(const CHotspotArray& source)
{
    // Without this return RemoveAll would delete the regions about to be copied.
    if (&source == this)
        return;
    m_nNextId = source.m_nNextId;
    RemoveAll();
    for (const CPointArray* region : source.m_regions)
        m_regions.push_back(CopyOf(*region));
}

CStringArray* CHotspotArray::GetActionFileNames() const
{
    CStringArray* names = new CStringArray;
    for (const CPointArray* region : m_regions) {
        CString name = region->m_action.m_strMediaFile;
        if (!name.IsEmpty())
            names->Add(name);
    }
    return names;
}

int CHotspotArray::HitTest(int x, int y) const
{
    for (int i = 0; i < GetSize(); ++i)
        if (m_regions[size_t(i)]->PointInRegion(x, y))
            return i;
    return -1;
}

int CHotspotArray::FindTriggered(int x, int y, int nClickFlags) const
{
    // Flags must match exactly: a region set for left button with Ctrl ignores a plain left click,
    // and still hides a matching region later in the array.
    int hit = HitTest(x, y);
    if (hit < 0 || m_regions[size_t(hit)]->m_nFlags != nClickFlags)
        return -1;
    return hit;
}

int CHotspotArray::GetPackedSize() const
{
    int size = 12;
    for (const CPointArray* region : m_regions)
        size += region->GetPackedSize();
    return size;
}

BYTE* CHotspotArray::Pack() const
{
    std::vector<BYTE*> blocks;
    size_t total = 12;
    bool ok = true;
    for (const CPointArray* region : m_regions) {
        BYTE* block = region->Pack();
        if (!block) {
            ok = false;
            break;
        }
        blocks.push_back(block);
        // Each block opens with its own size. Blocks of 30 and 40 bytes give a total of 82 and
        // land at offsets 12 and 42.
        total += GetLEU32(block);
    }
    BYTE* out = ok ? new (std::nothrow) BYTE[total] : nullptr;
    if (out) {
        PutLE32(out, static_cast<uint32_t>(total));
        PutLE32(out + 4, static_cast<uint32_t>(m_regions.size()));
        PutLE32(out + 8, static_cast<uint32_t>(m_nNextId));
        size_t at = 12;
        for (BYTE* block : blocks) {
            size_t size = GetLEU32(block);
            std::memcpy(out + at, block, size);
            at += size;
        }
    }
    // Runs on failure too, freeing the blocks packed before a region returned null.
    for (BYTE* block : blocks)
        delete[] block;
    return out;
}

BOOL CHotspotArray::Unpack(const BYTE* pBlock, int nLength)
{
    if (!pBlock)
        return FALSE;
    RemoveAll();
    // Too short for the header: this succeeds with no regions, and m_nNextId keeps its former
    // value.
    if (nLength < 12)
        return TRUE;
    const int32_t count = GetLE32(pBlock + 4);
    m_nNextId = GetLE32(pBlock + 8);
    int at = 12;
    for (int32_t i = 0; i < count; ++i) {
        if (nLength - at < 4)
            break;
        const int32_t size = GetLE32(pBlock + at);
        // A size of zero or less would stop the loop advancing, and comparing with the bytes left
        // avoids overflowing at + size. With nLength 60 and blocks of 30 and 40, the second starts
        // at 42 with 18 bytes left, so one region is kept.
        if (size <= 0 || size > nLength - at)
            break;
        CPointArray region;
        region.Unpack(pBlock + at, size);
        m_regions.push_back(CopyOf(region));
        at += size;
    }
    return TRUE;
}
