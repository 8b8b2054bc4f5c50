/*
 * Gathers free functions that keep no state of their own and act on the window, list or name
 * passed in. The child and group helpers walk sibling windows through GW_HWNDNEXT, so they reach
 * one level and leave grandchildren alone. The two selection functions work as a pair, passing a
 * one-based position between them. The wave players first ask for an output device and stay silent
 * without one.
 */
#include "foundation/ui/WindowHelpers.h"

#include "platform/core/Modal.h"
#include "platform/media/Sound.h"
#include "platform/resources/Resources.h"
#include "platform/ui/ColorDialog.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WindowApi.h"

void EnableAllChildren(CWnd* pWnd, BOOL bEnable)
{
    if (!pWnd)
        return;
    for (CWnd* child = pWnd->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
        child->EnableWindow(bEnable);
}

void ShowAllChildren(CWnd* pWnd, int bShow)
{
    if (!pWnd)
        return;
    // Only the exact value 1 shows the children; another nonzero value, such as 5, hides them.
    for (CWnd* child = pWnd->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
        child->ShowWindow(bShow == 1 ? SW_SHOW : SW_HIDE);
}

void SendMessageToChildren(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!pWnd)
        return;
    for (CWnd* child = pWnd->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
        child->SendMessage(message, wParam, lParam);
}

void EnableControlGroup(CWnd* pFirst, BOOL bEnable)
{
    for (CWnd* w = pFirst; w; w = w->GetWindow(GW_HWNDNEXT)) {
        // The first control usually carries WS_GROUP itself, so it is exempt from the test;
        // otherwise the loop would stop before changing anything.
        if (w != pFirst && (w->GetStyle() & WS_GROUP))
            break;
        w->EnableWindow(bEnable);
    }
}

void ShowControlGroup(CWnd* pFirst, int nCmdShow)
{
    for (CWnd* w = pFirst; w; w = w->GetWindow(GW_HWNDNEXT)) {
        if (w != pFirst && (w->GetStyle() & WS_GROUP))
            break;
        w->ShowWindow(nCmdShow);
    }
}

void AutoSizeListColumns(CListCtrl* pList, int nLastColumn)
{
    if (!pList)
        return;
    pList->SetColumnWidth(0, LVSCW_AUTOSIZE);
    pList->SetRedraw(FALSE);
    for (int col = 0; col <= nLastColumn; ++col) {
        pList->SetColumnWidth(col, LVSCW_AUTOSIZE);
        int a = pList->GetColumnWidth(col);
        pList->SetColumnWidth(col, LVSCW_AUTOSIZE_USEHEADER);
        const int b = pList->GetColumnWidth(col);
        // With contents 18 wide and a header of 20, the column gets 25; with a header of 40 it
        // gets 40.
        if (a < 25)
            a = 25;
        pList->SetColumnWidth(col, a > b ? a : b);
    }
    pList->SetRedraw(TRUE);
    pList->Invalidate();
}

int GetFirstSelectedListItem(CListCtrl* pList)
{
    if (!pList)
        return 0;
    return pList->GetNextItem(-1, LVNI_SELECTED) + 1;
}

int GetNextSelectedListItem(CListCtrl* pList, int& nPosition)
{
    if (!pList || nPosition <= 0)
        return -1;
    const int item = nPosition - 1;
    // The search resumes after the current item, and its -1 at the end becomes position 0, which
    // ends the caller's loop. With items 2 and 5 selected, the first position is 3; the calls then
    // return 2 (position 6) and 5 (position 0).
    nPosition = pList->GetNextItem(item, LVNI_SELECTED) + 1;
    return item;
}

DWORD SetListViewExtendedStyle(CListCtrl* pList, DWORD dwStyle)
{
    if (!pList)
        return 0;
    return pList->SetExtendedStyle(dwStyle);
}

COLORREF ChooseColorValue(COLORREF crInitial, BOOL bAllowCustom)
{
    CColorDialog dlg(crInitial, CC_RGBINIT | (bAllowCustom ? 0 : CC_PREVENTFULLOPEN));
    dlg.SetCurrentColor(crInitial);
    if (dlg.DoModal() == IDOK)
        return dlg.GetColor();
    return crInitial;
}

void SystemBeep(UINT nType)
{
    ::MessageBeep(nType);
}

BOOL HasWaveOutDevice()
{
    WAVEOUTCAPS caps;
    return waveOutGetDevCaps(0, &caps, sizeof(caps)) == MMSYSERR_NOERROR;
}

BOOL PlayBeep()
{
    if (!HasWaveOutDevice())
        return 0;
    return PlaySound("BEEP", AfxGetResourceHandle(), SND_RESOURCE);
}

BOOL PlayWaveResource(LPCTSTR lpszName)
{
    // The device test comes first, so a missing resource raises no message box on a machine
    // without sound.
    if (!HasWaveOutDevice() || !lpszName)
        return 0;
    HINSTANCE hInst = AfxGetResourceHandle();
    CString text;
    HRSRC hRes = FindResource(hInst, lpszName, "WAVE");
    if (!hRes) {
        text.Format("Can't Find Resource: %s", lpszName);
        AfxMessageBox(text, MB_ICONERROR);
        return 0;
    }
    HGLOBAL hData = LoadResource(hInst, hRes);
    if (!hData) {
        text.Format("Can't Load Resource: %s", lpszName);
        AfxMessageBox(text, MB_ICONERROR);
        return 0;
    }
    LPCTSTR lpSound = static_cast<LPCTSTR>(LockResource(hData));
    if (!lpSound) {
        text.Format("Can't Lock Resource: %s", lpszName);
        AfxMessageBox(text, MB_ICONERROR);
        FreeResource(hData);
        return 0;
    }
    // SND_MEMORY makes the pointer the wave data itself, not a file name. Without SND_ASYNC the
    // call returns only after playback, so the resource can be released next.
    BOOL bResult = sndPlaySound(lpSound, SND_MEMORY | SND_NODEFAULT);
    FreeResource(hData);
    return bResult;
}

CRect WindowRectInParent(const CWnd& wnd)
{
    CRect rc;
    if (wnd.GetSafeHwnd() == nullptr)
        return rc;
    wnd.GetWindowRect(&rc);
    // Without a parent the rectangle keeps its screen coordinates.
    if (CWnd* pParent = wnd.GetParent())
        pParent->ScreenToClient(&rc);
    return rc;
}
