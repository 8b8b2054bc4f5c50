/*
 * Edits, hit-tests and stores one polygon of a hot spot together with its action. Pack and Unpack
 * are the two halves of one little-endian block: a 16-byte header, eight bytes per point, then the
 * length and bytes of an action record that PackAction builds as a data chunk. Serialize is a
 * separate path for the points. Both reading paths pass coordinates through HeldElementCoordinate,
 * while the editing methods store them as given.
 */
#include "images/PointArray.h"

#include "platform/core/Archive.h"
#include "store/DataChunk.h"
#include "store/LittleEndian.h"
#include "store/model/PageElement.h"

#include <cstring>

IMPLEMENT_SERIAL(CPointArray, CObject, 0)

CPointArray::CPointArray() = default;
CPointArray::~CPointArray() = default;

// Setting index 5 of a two-point region makes six points, with 2 to 4 at (0, 0). A negative index
// is ignored.
void CPointArray::SetAtGrow(int nIndex, int x, int y)
{
    if (nIndex < 0)
        return;
    if (nIndex >= GetSize())
        SetSize(nIndex + 1);
    SetAt(nIndex, x, y);
}

int CPointArray::Add(int x, int y)
{
    m_points.emplace_back(x, y);
    return GetUpperBound();
}

void CPointArray::SetSize(int nSize, int nGrowBy)
{
    if (nGrowBy >= 0)
        m_nGrowBy = nGrowBy;
    if (nSize < 0)
        nSize = 0;
    m_points.resize(static_cast<size_t>(nSize), CPoint(0, 0));
}

void CPointArray::Copy(const CPointArray& source)
{
    if (&source == this)
        return;
    m_points = source.m_points;
    m_action = source.m_action;
    m_nId = source.m_nId;
    m_nFlags = source.m_nFlags;
}

void CPointArray::Reset()
{
    m_points.clear();
    // Only the function code changes; whatever else the action holds stays.
    m_action.m_nFunction = FA_DO_NOTHING;
}

BOOL CPointArray::PointInRegion(int x, int y) const
{
    const int n = GetSize();
    bool inside = false;
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const float xi = static_cast<float>(m_points[size_t(i)].x), yi = static_cast<float>(m_points[size_t(i)].y);
        const float xj = static_cast<float>(m_points[size_t(j)].x), yj = static_cast<float>(m_points[size_t(j)].y);
        // The half-open test on y skips level edges, so yj - yi is never zero here, and counts a
        // corner once where the outline passes through its height. For the square (0,0), (10,0),
        // (10,10), (0,10) and the point (5,5), the right edge crosses at 10 > 5 and toggles, the
        // left one at 0 does not: one toggle, so inside.
        if (((yi <= fy && fy < yj) || (yj <= fy && fy < yi)) && xi + (xj - xi) * (fy - yi) / (yj - yi) > fx)
            inside = !inside;
    }
    return inside ? TRUE : FALSE;
}

BYTE* CPointArray::PackAction(int* pnLength) const
{
    CDataChunk record;
    record.SetName("ACTION");
    // The cast is needed because the same non-const method saves with TRUE and loads with FALSE.
    const_cast<CFunctionAction&>(m_action).UpdateDataChunk(TRUE, &record);
    record.UpdateCRC(TRUE);
    return record.GetHandle(pnLength);
}

int CPointArray::GetPackedSize() const
{
    int length = 0;
    BYTE* action = PackAction(&length);
    delete[] action;
    // The 20 is the header's 16 bytes and 4 for the record's length: three points and a 100-byte
    // record give 20 + 24 + 100 = 144. Must match the size worked out in Pack.
    return 20 + 8 * GetSize() + length;
}

BYTE* CPointArray::Pack() const
{
    int length = 0;
    BYTE* action = PackAction(&length);
    if (!action)
        return nullptr;
    const int n = GetSize();
    const int size = 20 + 8 * n + length;
    BYTE* block = new (std::nothrow) BYTE[static_cast<size_t>(size)];
    if (!block) {
        delete[] action;
        return nullptr;
    }
    PutLE32(block, static_cast<uint32_t>(size));
    PutLE32(block + 4, static_cast<uint32_t>(n));
    PutLE32(block + 8, static_cast<uint32_t>(m_nId));
    PutLE32(block + 12, static_cast<uint32_t>(m_nFlags));
    for (int i = 0; i < n; ++i) {
        PutLE32(block + 16 + 8 * i, static_cast<uint32_t>(m_points[size_t(i)].x));
        PutLE32(block + 20 + 8 * i, static_cast<uint32_t>(m_points[size_t(i)].y));
    }
    PutLE32(block + 16 + 8 * n, static_cast<uint32_t>(length));
    std::memcpy(block + 20 + 8 * n, action, static_cast<size_t>(length));
    delete[] action;
    return block;
}

BOOL CPointArray::Unpack(const BYTE* pBlock, int nLength)
{
    // Old points go first, so a refused block does not leave them behind. Id and flags are taken
    // as soon as the header is readable, even if the count is then refused.
    Reset();
    if (!pBlock || nLength < 16)
        return FALSE;
    const int32_t n = GetLE32(pBlock + 4);
    m_nId = GetLE32(pBlock + 8);
    m_nFlags = GetLE32(pBlock + 12);
    // Every count is checked against the block before it is used.
    if (n < 0 || static_cast<int64_t>(n) * 8 + 20 > nLength)
        return FALSE;
    SetSize(n);
    for (int i = 0; i < n; ++i)
        m_points[size_t(i)] = CPoint(HeldElementCoordinate(GetLE32(pBlock + 16 + 8 * i)),
                                     HeldElementCoordinate(GetLE32(pBlock + 20 + 8 * i)));
    const int32_t length = GetLE32(pBlock + 16 + 8 * n);
    const int start = 20 + 8 * n;
    if (length < DC_HEADER_SIZE || length > nLength - start)
        return FALSE;
    const BYTE* record = pBlock + start;
    if (std::memcmp(record, "CHK", 3) != 0 || GetLE32(record + 20) == 0)
        return FALSE;
    CDataChunk chunk;
    if (!chunk.LoadFromBlock(record, length))
        return FALSE;
    chunk.UpdateCRC(TRUE);
    m_action.UpdateDataChunk(FALSE, &chunk);
    return TRUE;
}

void CPointArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(m_points.size()));
        for (const CPoint& p : m_points)
            ar << static_cast<int>(p.x) << static_cast<int>(p.y);
    } else {
        DWORD count = ar.ReadCount();
        // Grown point by point, not reserved from the count, so a false count meets the end of the
        // archive before it can claim memory for itself.
        std::vector<CPoint> points;
        for (DWORD i = 0; i < count; ++i) {
            int x = 0, y = 0;
            ar >> x >> y; // a short archive throws before anything is changed
            points.emplace_back(HeldElementCoordinate(x), HeldElementCoordinate(y));
        }
        m_points.swap(points);
    }
}
