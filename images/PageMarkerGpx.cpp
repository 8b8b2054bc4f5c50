/*
 * Ties the outline radio group to the marker model the page points at: the model's shape fills the
 * buttons when the page opens, and choosing a button writes the shape back at once.
 */
#include "images/PageMarkerGpx.h"

#include "images/ImageMarker.h"
#include "platform/ui/DataExchange.h"
#include "resources/ids/MarkerPages.h"

// The nearest base with run-time class information is the window.
IMPLEMENT_DYNCREATE(CPageMarkerGpx, CWnd)

CPageMarkerGpx::CPageMarkerGpx() : CAppPropertyPage(IDD_MARKER_SHAPES) {}

CPageMarkerGpx::~CPageMarkerGpx() = default;

void CPageMarkerGpx::DoDataExchange(CDataExchange* pDX)
{
    CAppPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MARKER_BITMAP_GROUP, m_groupBitmap);
    DDX_Control(pDX, IDC_MARKER_OUTLINE_GROUP, m_groupOutline);
    // The value is the button's place in its group, not its ID: None (968) gives 0, Ellipse (965)
    // gives 3.
    DDX_Radio(pDX, IDC_MARKER_NONE, m_nShape);
    DDX_Radio(pDX, IDC_MARKER_BITMAP_NONE, m_nBitmap);
}

BOOL CPageMarkerGpx::OnInitDialog()
{
    // Must come before the base call, whose data exchange sets the buttons from m_nShape.
    if (m_pModel)
        m_nShape = m_pModel->m_nShape;
    CAppPropertyPage::OnInitDialog();
    return TRUE;
}

void CPageMarkerGpx::OnShapeChosen()
{
    UpdateData(TRUE);
    if (m_pModel)
        m_pModel->m_nShape = m_nShape;
}

BOOL CPageMarkerGpx::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case IDC_MARKER_NONE:
    case IDC_MARKER_LINE:
    case IDC_MARKER_RECTANGLE:
    case IDC_MARKER_ELLIPSE: OnShapeChosen(); return TRUE;
    default: break;
    }
    return CAppPropertyPage::OnCommand(wParam, lParam);
}
