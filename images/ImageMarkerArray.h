// CImageMarkerArray: the markers of one image, held by value. The array
// owns the windows its markers point at and deletes them with itself.
#pragma once

#include "images/ImageMarker.h"

#include <vector>

class CDataChunk;

class CImageMarkerArray {
public:
    CImageMarkerArray() = default;
    ~CImageMarkerArray();
    CImageMarkerArray(const CImageMarkerArray&) = delete;
    CImageMarkerArray& operator=(const CImageMarkerArray&) = delete;

    int GetSize() const { return static_cast<int>(m_markers.size()); }
    int GetUpperBound() const { return GetSize() - 1; }
    CImageMarker GetAt(int nIndex) const { return m_markers[static_cast<size_t>(nIndex)]; }
    CImageMarker& ElementAt(int nIndex) { return m_markers[static_cast<size_t>(nIndex)]; }
    void SetAt(int nIndex, const CImageMarker& marker) { m_markers[static_cast<size_t>(nIndex)] = marker; }
    int Add(const CImageMarker& marker);
    void RemoveAt(int nIndex);
    void RemoveAll() { m_markers.clear(); }

    void ShowAll();
    void HideBlinking();
    void HideAll();
    // Deletes every marker's window (the markers stay).
    void DeleteWindows();

    // 1 writes 19001 (count - 1) and every marker as nested record
    // 19200 + i, whether or not its window exists at the time; 0 empties
    // the array and reads them back, skipping absent indexes.
    void UpdateDataChunk(int nDirection, CDataChunk* pImageRecord);

private:
    std::vector<CImageMarker> m_markers;
};
