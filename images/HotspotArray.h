// CHotspotArray: the hot-spot regions of one image, owned, in index order.
// Its stored form is one block (the image record's attribute 10100):
// total size, region count and next region id, then the region blocks.
#pragma once

#include "images/PointArray.h"
#include "platform/core/Object.h"
#include "platform/core/PtrArray.h"
#include "platform/core/Types.h"

#include <vector>

class CStringArray;

class CHotspotArray : public CPtrArray {
    DECLARE_DYNAMIC(CHotspotArray)
    CHotspotArray();
    ~CHotspotArray() override;
    CHotspotArray(const CHotspotArray&) = delete;
    CHotspotArray& operator=(const CHotspotArray&) = delete;

    int GetSize() const { return static_cast<int>(m_regions.size()); }
    int GetUpperBound() const { return GetSize() - 1; }
    CPointArray* GetAt(int nIndex) const { return m_regions[static_cast<size_t>(nIndex)]; }

    // Gives the region the next id (in the caller's object too) and stores
    // a copy at the end; returns its index.
    int Add(CPointArray& region);
    void SetAt(int nIndex, const CPointArray* pRegion);
    void SetAtGrow(int nIndex, const CPointArray* pRegion);
    void RemoveAt(int nIndex, int nCount = 1);
    void RemoveAll();
    void Copy(const CHotspotArray& source);

    // The media files of the regions' actions that name one (a new list;
    // the caller deletes it).
    CStringArray* GetActionFileNames() const;

    // The first region, in index order, that holds the point; -1 for none.
    int HitTest(int x, int y) const;
    // The region a click with these flags fires: the first region under the
    // point when its trigger flags equal the click's, else -1.
    int FindTriggered(int x, int y, int nClickFlags) const;

    int GetPackedSize() const;
    BYTE* Pack() const; // new[]; the caller deletes it; null without memory
    // Rebuilds the regions from a block of nLength bytes; FALSE, unchanged,
    // for a null block. Region blocks that do not fit end the reading.
    BOOL Unpack(const BYTE* pBlock, int nLength);

    int GetNextId() const { return m_nNextId; }

private:
    int m_nNextId = 0;
    std::vector<CPointArray*> m_regions;
};
