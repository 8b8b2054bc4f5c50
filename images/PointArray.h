// CPointArray: one hot-spot region of an image: a polygon in picture
// pixels, the mouse flags that fire it and the action it carries.
#pragma once

#include "text/FunctionAction.h"
#include "platform/core/Object.h"
#include "platform/core/Rect.h"
#include "platform/core/Types.h"

#include <vector>

// Trigger flags: the mouse-key flags of the click, and the program's own
// double-click bit.
constexpr int HOTSPOT_LBUTTON = 0x01;
constexpr int HOTSPOT_RBUTTON = 0x02;
constexpr int HOTSPOT_SHIFT = 0x04;
constexpr int HOTSPOT_CONTROL = 0x08;
constexpr int HOTSPOT_MBUTTON = 0x10;
constexpr int HOTSPOT_DOUBLECLICK = 0x20;

class CPointArray : public CObject {
    DECLARE_SERIAL(CPointArray)
    CPointArray();
    ~CPointArray() override;
    CPointArray(const CPointArray&) = delete;
    CPointArray& operator=(const CPointArray&) = delete;

    int GetSize() const { return static_cast<int>(m_points.size()); }
    int GetUpperBound() const { return GetSize() - 1; }
    CPoint GetAt(int nIndex) const { return m_points[static_cast<size_t>(nIndex)]; }
    CPoint& ElementAt(int nIndex) { return m_points[static_cast<size_t>(nIndex)]; }
    void SetAt(int nIndex, int x, int y) { m_points[static_cast<size_t>(nIndex)] = CPoint(x, y); }
    void SetAtGrow(int nIndex, int x, int y);
    int Add(int x, int y);
    // New points are zero; nGrowBy -1 keeps the grow-by step.
    void SetSize(int nSize, int nGrowBy = -1);

    void Copy(const CPointArray& source);
    // No points and the "Do Nothing" action; id and flags stay.
    void Reset();
    // Even-odd rule in picture pixels; fewer than three corners hold nothing.
    BOOL PointInRegion(int x, int y) const;

    // The stored region block: size, point count, id, flags, points, the
    // action record's length and the record.
    int GetPackedSize() const;
    BYTE* Pack() const; // new[]; the caller deletes it
    // Rebuilds the region from a region block of at most nLength bytes.
    // FALSE when the block or its action record is not usable; a region
    // whose action record alone is bad keeps its points, id and flags.
    BOOL Unpack(const BYTE* pBlock, int nLength);

    // The points only.
    void Serialize(CArchive& ar) override;

    int m_nId = -1;
    int m_nFlags = HOTSPOT_LBUTTON;
    CFunctionAction m_action;

private:
    BYTE* PackAction(int* pnLength) const;

    std::vector<CPoint> m_points;
    int m_nGrowBy = 0;
};
