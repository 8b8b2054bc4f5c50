/*
 * Gives elements their default record handling and keeps geometry read from files within range.
 * TakeRecord copies a record in, holds its position and size, then has UpdateDataChunk load the
 * element from the held values. WriteRecord relies on the modified flag that TakeRecord set aside.
 */
#include "store/model/PageElement.h"

#include "platform/core/File.h"

#include <algorithm>
#include <cstdint>

CPageElement::CPageElement(const char* pszRecordName)
{
    if (pszRecordName && *pszRecordName)
        m_Record.SetName(pszRecordName);
}

CPageElement::~CPageElement() = default;

BOOL CPageElement::UpdateDataChunk(int nDirection, int nFlag)
{
    return TRUE;
}

BOOL CPageElement::TakeRecord(const CDataChunk& record)
{
    // Older files left the type id unset (-1): the element's own is
    // written back.
    const int nTypeId = m_Record.GetTypeId();
    m_Record = record;
    if (m_Record.GetTypeId() == -1)
        m_Record.SetTypeId(nTypeId);
    m_bStoredModified = record.IsModified();
    HoldElementGeometry(m_Record);
    // Cleared after the geometry is held, so no mark left by correcting a coordinate counts as a
    // change.
    m_Record.SetModified(FALSE);
    return UpdateDataChunk(0, 0);
}

BOOL CPageElement::WriteRecord(CFile& file)
{
    if (m_Record.IsModified())
        return m_Record.WriteToFile(file);
    m_Record.SetModified(m_bStoredModified);
    BOOL bWritten = m_Record.WriteToFile(file);
    // Cleared again so that the next write still finds the record unchanged.
    m_Record.SetModified(FALSE);
    return bWritten;
}

int HeldElementCoordinate(int n)
{
    return std::clamp(n, ELEMENT_COORD_MIN, ELEMENT_COORD_MAX);
}

int HeldElementSize(int n)
{
    return std::clamp(n, 0, ELEMENT_SIZE_MAX);
}

void HoldElementGeometry(CDataChunk& record)
{
    for (int nId = 0; nId < 4; ++nId) {
        int n = 0;
        if (!record.GetInt(nId, n))
            continue;
        // Variables 0 and 1 may be negative, 2 and 3 may not: an x of -5 stays, a width of -5
        // becomes 0.
        const int nHeld = nId < 2 ? HeldElementCoordinate(n) : HeldElementSize(n);
        if (nHeld != n)
            record.SetInt(nId, nHeld);
    }
}

CSize FitWithin(CSize size, CSize room)
{
    if (room.cx <= 0 || room.cy <= 0 || size.cx <= 0 || size.cy <= 0 || (size.cx <= room.cx && size.cy <= room.cy))
        return size;
    // The side that passes the room most decides the scale; the other is
    // rounded, never past the room.
    const int64_t wide = int64_t {size.cx} * room.cy;
    // Cross products compare the two ratios without division, in 64 bits. For 2000 x 1000 in 1280
    // x 1024, 2048000 exceeds 1280000, so the width becomes 1280 and the height 640.
    const int64_t tall = int64_t {size.cy} * room.cx;
    CSize fitted = room;
    if (wide >= tall)
        fitted.cy = static_cast<LONG>(std::clamp<int64_t>((int64_t {size.cy} * room.cx + size.cx / 2) / size.cx, 1, room.cy));
    else
        fitted.cx = static_cast<LONG>(std::clamp<int64_t>((int64_t {size.cx} * room.cy + size.cy / 2) / size.cy, 1, room.cx));
    return fitted;
}
