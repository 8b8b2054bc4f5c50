// CPageMarkerGpx: the "Shapes" page of the Marker dialog: the outline drawn
// around a new marker (the model's shape) and the arrow picture shown in it.
#pragma once

#include "foundation/ui/AppButton.h"
#include "foundation/ui/AppPropertyPage.h"

class CImageMarker;

// Controls of the page (template 283). The outline radio buttons run
// None, Line, Rectangle, Ellipse (the marker shape codes 0-3); the picture
// buttons None, then the eight arrows 1118-1125 (picture codes 0-8).
constexpr UINT IDC_MARKER_ELLIPSE = 965;
constexpr UINT IDC_MARKER_RECTANGLE = 966;
constexpr UINT IDC_MARKER_LINE = 967;
constexpr UINT IDC_MARKER_NONE = 968;
constexpr UINT IDC_MARKER_BITMAP_UP = 1118;
constexpr UINT IDC_MARKER_BITMAP_NONE = 1126;
constexpr UINT IDC_MARKER_OUTLINE_GROUP = 1132;
constexpr UINT IDC_MARKER_BITMAP_GROUP = 1133;

class CPageMarkerGpx : public CAppPropertyPage {
    DECLARE_DYNCREATE(CPageMarkerGpx)

public:
    CPageMarkerGpx();
    ~CPageMarkerGpx() override;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // An outline button was chosen: the model takes its shape.
    void OnShapeChosen();

    CAppButton m_groupBitmap;
    CAppButton m_groupOutline;
    CImageMarker* m_pModel = nullptr; // the Text page's model marker
    int m_nShape = 0;
    int m_nBitmap = -1; // the checked picture button, -1 none

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};
