#include "images/ImageMarkerArray.h"

#include "images/TextMarkerWindow.h"
#include "store/DataChunk.h"

#include <memory>

namespace {
constexpr int kMarkerCount = 19001;
constexpr int kMarkerFirst = 19200;
// No image holds more markers: a damaged count is followed no further, and
// the ids past them belong to the image's other settings.
constexpr int kMaxMarkers = 100000;
} // namespace

CImageMarkerArray::~CImageMarkerArray()
{
    DeleteWindows();
}

int CImageMarkerArray::Add(const CImageMarker& marker)
{
    m_markers.push_back(marker);
    return GetUpperBound();
}

void CImageMarkerArray::RemoveAt(int nIndex)
{
    if (nIndex >= 0 && nIndex < GetSize())
        m_markers.erase(m_markers.begin() + nIndex);
}

void CImageMarkerArray::ShowAll()
{
    for (CImageMarker& marker : m_markers)
        if (marker.m_pWindow && marker.m_pWindow->GetSafeHwnd())
            marker.m_pWindow->ShowWindow(SW_SHOW);
}

void CImageMarkerArray::HideBlinking()
{
    for (CImageMarker& marker : m_markers)
        if (marker.m_bBlink && marker.m_pWindow && marker.m_pWindow->GetSafeHwnd())
            marker.m_pWindow->ShowWindow(SW_HIDE);
}

void CImageMarkerArray::HideAll()
{
    for (CImageMarker& marker : m_markers)
        if (marker.m_pWindow && marker.m_pWindow->GetSafeHwnd())
            marker.m_pWindow->ShowWindow(SW_HIDE);
}

void CImageMarkerArray::DeleteWindows()
{
    for (CImageMarker& marker : m_markers) {
        delete marker.m_pWindow;
        marker.m_pWindow = nullptr;
    }
}

void CImageMarkerArray::UpdateDataChunk(int nDirection, CDataChunk* pImageRecord)
{
    if (!pImageRecord)
        return;
    int nStored = -1;
    pImageRecord->GetInt(kMarkerCount, nStored);
    if (nDirection == 1) {
        // Every marker is written: a marker is part of the image whether or
        // not its window happens to exist while the page is saved.
        pImageRecord->SetInt(kMarkerCount, GetSize() - 1);
        for (int i = 0; i < GetSize(); ++i) {
            CDataChunk nested;
            m_markers[static_cast<size_t>(i)].UpdateDataChunk(1, &nested);
            pImageRecord->SetDataChunk(kMarkerFirst + i, &nested);
        }
        for (int i = GetSize(); i <= nStored && i < kMaxMarkers; ++i)
            pImageRecord->DeleteVariable(kMarkerFirst + i);
        return;
    }
    m_markers.clear();
    for (int i = 0; i <= nStored && i < kMaxMarkers; ++i) {
        std::unique_ptr<CDataChunk> nested(pImageRecord->GetSubChunk(kMarkerFirst + i));
        if (!nested)
            continue;
        CImageMarker marker;
        marker.UpdateDataChunk(0, nested.get());
        m_markers.push_back(marker);
    }
}
