/*
 * Adds a screen colour picker to the common colour dialog through a hook procedure. A press on the
 * sample captures the mouse, moves show the colour under the cursor in the sample and the caption,
 * and the release stores it and sends IDOK. The hook is static and has no object, so the state
 * lives in globals, and GetPickedColor copies the result into the object afterwards. Read it
 * before another such dialog opens, because WM_INITDIALOG clears it.
 */
#include "foundation/ui/AppColorDialog.h"

#include "platform/gdi/DC.h"
#include "platform/resources/Resources.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowDC.h"
#include "resources/ids/AppColorDialog.h"

int g_bColorPicking = 0;
// Set to 1 by the release; g_crColorPicked counts only then.
int g_bColorPicked = 0;
COLORREF g_crColorPicked = 0;

namespace {

// The sample's rectangle in the dialog's client coordinates, shrunk by 1.
BOOL SampleRect(CWnd* pDlg, CRect& rcSample, CRect* pOuter = nullptr)
{
    CWnd* pSample = pDlg->GetDlgItem(IDC_COLOR_PICK_SAMPLE);
    if (!pSample)
        return FALSE;
    pSample->GetWindowRect(&rcSample);
    // Copied before ScreenToClient, which changes rcSample in place.
    if (pOuter)
        *pOuter = rcSample; // screen coordinates
    pDlg->ScreenToClient(&rcSample);
    rcSample.DeflateRect(1, 1);
    return TRUE;
}

COLORREF ScreenPixelAt(CWnd* pDlg, LPARAM lParam)
{
    // During capture the cursor can be left of or above the dialog, so coordinates may be
    // negative. These macros keep the sign, where LOWORD would turn -10 into 65526.
    CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    pDlg->ClientToScreen(&pt);
    // A null window gives the DC of the whole screen, so pixels outside the dialog can be read.
    CWindowDC screen(nullptr);
    return screen.GetPixel(pt);
}

void ShowColorCaption(CWnd* pDlg, COLORREF crColor)
{
    CString strCaption;
    strCaption.Format("Color (%d,%d,%d)", GetRValue(crColor), GetGValue(crColor), GetBValue(crColor));
    pDlg->SetWindowText(strCaption);
}

void FillSample(CWnd* pDlg, COLORREF crColor)
{
    CRect rcSample;
    if (!SampleRect(pDlg, rcSample))
        return;
    CClientDC dc(pDlg);
    dc.FillSolidRect(&rcSample, crColor);
}

} // namespace

CAppColorDialog::CAppColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd)
    : CColorDialog(clrInit, dwFlags, pParentWnd)
{
    m_cc.Flags |= CC_ENABLEHOOK | CC_ENABLETEMPLATE;
    m_cc.lpfnHook = &CAppColorDialog::PickerHook;
    m_cc.lpTemplateName = MAKEINTRESOURCE(IDD_APP_COLOR);
}

BOOL CAppColorDialog::GetPickedColor(COLORREF& crColor)
{
    if (g_bColorPicked != 1)
        return FALSE;
    m_bPicked = 1;
    m_crPicked = g_crColorPicked;
    crColor = g_crColorPicked;
    return TRUE;
}

// A non-zero return marks the message as handled; 0 lets the colour dialog process it as usual.
UINT_PTR CAppColorDialog::PickerHook(HWND hDlg, UINT message, WPARAM /*wParam*/, LPARAM lParam)
{
    CWnd* pDlg = CWnd::FromHandle(hDlg);
    if (!pDlg)
        return 0;
    switch (message) {
    case WM_INITDIALOG:
        // A pick belongs to the dialog it was made in; a later dialog
        // without one must not report it again.
        g_bColorPicking = 0;
        g_bColorPicked = 0;
        // The pick area is hidden in the template; it shows below the
        // chooser, disabled so that its clicks reach the dialog.
        for (int nId : {IDC_COLOR_PICK_SAMPLE, IDC_COLOR_PICK_LABEL})
            if (CWnd* pControl = pDlg->GetDlgItem(nId))
                pControl->ShowWindow(SW_SHOW);
        return 0;
    case WM_LBUTTONDOWN: {
        CRect rcSample;
        CRect rcOuter;
        if (!SampleRect(pDlg, rcSample, &rcOuter))
            return 0;
        CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        pDlg->ClientToScreen(&pt);
        if (!rcOuter.PtInRect(pt))
            return 0;
        // Without the capture, moves and the release outside the dialog would not arrive here.
        pDlg->SetCapture();
        g_bColorPicking = 1;
        ::MessageBeep(0xFFFFFFFF);
        FillSample(pDlg, ::GetSysColor(COLOR_3DFACE));
        return 1;
    }
    case WM_CAPTURECHANGED:
        // A box that opened took the mouse: the pick ends with no colour.
        if (g_bColorPicking && CWnd::GetCapture() != pDlg)
            g_bColorPicking = 0;
        return 0;
    case WM_MOUSEMOVE:
        if (!g_bColorPicking)
            return 0;
        {
            const COLORREF crColor = ScreenPixelAt(pDlg, lParam);
            FillSample(pDlg, crColor);
            ShowColorCaption(pDlg, crColor);
        }
        return 1;
    case WM_LBUTTONUP:
        if (!g_bColorPicking)
            return 0;
        {
            // ReleaseCapture brings WM_CAPTURECHANGED; with the flag already 0, that case has
            // nothing to end.
            g_bColorPicking = 0;
            ::ReleaseCapture();
            const COLORREF crColor = ScreenPixelAt(pDlg, lParam);
            ShowColorCaption(pDlg, crColor);
            g_bColorPicked = 1;
            g_crColorPicked = crColor;
            // Sent last, since IDOK closes the dialog and the caller then reads the stored pick.
            pDlg->SendMessage(WM_COMMAND, IDOK);
        }
        return 1;
    default:
        return 0;
    }
}
