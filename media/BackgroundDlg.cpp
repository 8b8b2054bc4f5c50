/*
 * Lets the user choose a gradient, solid or image background and enables only the controls that
 * belong to the chosen type. The three radio indexes pass through DoDataExchange, while m_bSolid
 * follows each click on a type at once. The caller sets the members before the dialog runs and
 * reads them, m_bDelete included, afterwards.
 */
#include "media/BackgroundDlg.h"

#include "foundation/ui/AppColorDialog.h"
#include "foundation/ui/WindowHelpers.h"
#include "platform/gdi/Brush.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/PaintDC.h"
#include "resources/ids/BackgroundDlg.h"

CBackgroundDlg::CBackgroundDlg(CWnd* pParent) : CAppDialog(IDD_BACKGROUND_COLOR, pParent) {}

void CBackgroundDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    // Each call names the first radio of its group, and the index counts from that button.
    DDX_Radio(pDX, IDC_BKG_RED, m_nColorIndex);
    DDX_Radio(pDX, IDC_BKG_TOP_TO_BOTTOM, m_nDirectionIndex);
    DDX_Radio(pDX, IDC_BKG_GRADIENT, m_nTypeIndex);
}

BOOL CBackgroundDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    // The click handlers are reused so that the enabled groups match the type the caller set.
    if (m_nTypeIndex == 0) {
        OnGradientColor();
    } else if (m_nTypeIndex == 1) {
        OnSolidColor();
        m_bSolid = 1;
        PaintSwatch(m_crSolid);
    } else if (m_nTypeIndex == 2) {
        OnImage();
    }
    return TRUE;
}

BOOL CBackgroundDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_BKG_GRADIENT: OnGradientColor(); return TRUE;
        case IDC_BKG_SOLID: OnSolidColor(); return TRUE;
        case IDC_BKG_IMAGE: OnImage(); return TRUE;
        case IDC_BKG_SELECT: OnSelect(); return TRUE;
        case IDC_BKG_DELETE: OnDelete(); return TRUE;
        default: break;
        }
    }
    return CAppDialog::OnCommand(wParam, lParam);
}

void CBackgroundDlg::EnableGroups(BOOL bColours, BOOL bDirections, BOOL bSelect, BOOL bImage)
{
    EnableControlGroup(GetDlgItem(IDC_BKG_RED), bColours);
    EnableControlGroup(GetDlgItem(IDC_BKG_TOP_TO_BOTTOM), bDirections);
    EnableControlGroup(GetDlgItem(IDC_BKG_SELECT), bSelect);
    EnableControlGroup(GetDlgItem(IDC_BKG_IMAGE_FILE), bImage);
}

void CBackgroundDlg::OnGradientColor()
{
    EnableGroups(TRUE, TRUE, FALSE, FALSE);
    m_bSolid = 0;
}

void CBackgroundDlg::OnSolidColor()
{
    EnableGroups(FALSE, FALSE, TRUE, FALSE);
    m_bSolid = 1;
}

void CBackgroundDlg::OnImage()
{
    EnableGroups(FALSE, FALSE, FALSE, TRUE);
    m_bSolid = 0;
}

void CBackgroundDlg::OnSelect()
{
    CAppColorDialog dlg(0, 0);
    dlg.m_cc.Flags |= CC_RGBINIT;
    dlg.m_cc.Flags &= ~CC_SHOWHELP;
    // Cancelling leaves both the swatch and m_crSolid as they were.
    if (dlg.DoModal() != IDOK)
        return;
    COLORREF cr = dlg.GetColor();
    dlg.GetPickedColor(cr);
    PaintSwatch(cr);
    m_crSolid = cr;
}

void CBackgroundDlg::OnDelete()
{
    // Delete leaves through OnOK as an accepted dialog does, so the caller must test m_bDelete
    // before using the other choices.
    m_bDelete = 1;
    OnOK();
}

void CBackgroundDlg::PaintSwatch(COLORREF crColour, CDC* pDC)
{
    CWnd* pSwatch = GetDlgItem(IDC_BKG_SWATCH);
    if (!pSwatch || !GetSafeHwnd())
        return;
    CRect rc;
    pSwatch->GetWindowRect(&rc);
    // The fill is drawn on the dialog's own DC, so the swatch's screen rectangle must become
    // client coordinates.
    ScreenToClient(&rc);
    rc.DeflateRect(1, 1);
    CBrush brush(crColour);
    if (pDC) {
        pDC->FillRect(&rc, &brush);
        return;
    }
    CClientDC dc(this);
    dc.FillRect(&rc, &brush);
}

void CBackgroundDlg::OnPaint()
{
    // Constructed even when no swatch is drawn, because it validates the update region; without it
    // WM_PAINT would keep coming.
    CPaintDC dc(this);
    if (m_nTypeIndex == 1)
        PaintSwatch(m_crSolid, &dc);
}
