// CWnd: styles and window text.
#include "platform/ui/Wnd.h"

#include "platform/core/Codepage.h"
#include "platform/core/Modal.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Font.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WndInternal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <set>

using platform::WindowRecord;
using namespace platform::wnd;

// ---- Styles -----------------------------------------------------------

DWORD CWnd::GetStyle() const
{
    WindowRecord* rec = Rec(this);
    return rec ? rec->style : 0;
}

DWORD CWnd::GetExStyle() const
{
    WindowRecord* rec = Rec(this);
    return rec ? rec->exStyle : 0;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return FALSE;
    DWORD old = rec->style;
    // Removal comes before adding, so a bit in both masks ends up set: old 0x50, remove 0x10, add
    // 0x11 gives 0x51.
    DWORD now = (old & ~dwRemove) | dwAdd;
    if (now == old)
        return FALSE;
    // Stored before the widget and defProc are told, so code they run already reads the new style.
    rec->style = now;
    // The exclusive or leaves only the changed bits, so the widget is touched only when this bit
    // flips. WS_DISABLED is the inverse of Qt's enabled state.
    if ((old ^ now) & WS_DISABLED)
        rec->TopWidget()->setEnabled(!(now & WS_DISABLED));
    if ((old ^ now) & WS_VISIBLE)
        rec->TopWidget()->setVisible((now & WS_VISIBLE) != 0);
    if (rec->classInfo && rec->classInfo->defProc) {
        // Let the control's widget follow its new style.
        bool handled = true;
        STYLESTRUCT ss{old, now};
        rec->classInfo->defProc(rec, WM_STYLECHANGED, static_cast<WPARAM>(-16), reinterpret_cast<LPARAM>(&ss), handled);
    }
    // The position and size zeros are ignored because of the SWP_NO flags; only the caller's extra
    // flags have an effect.
    if (nFlags)
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return FALSE;
    DWORD old = rec->exStyle;
    DWORD now = (old & ~dwRemove) | dwAdd;
    if (now == old)
        return FALSE;
    rec->exStyle = now;
    // Accepting dropped files is the one extended style applied directly here; other bits are left
    // to defProc and SetWindowPos.
    if ((old ^ now) & WS_EX_ACCEPTFILES)
        DragAcceptFiles((now & WS_EX_ACCEPTFILES) != 0);
    if (rec->classInfo && rec->classInfo->defProc) {
        bool handled = true;
        STYLESTRUCT ss{old, now};
        // Same message as in ModifyStyle; wParam -20 instead of -16 marks it as a change of the
        // extended style.
        rec->classInfo->defProc(rec, WM_STYLECHANGED, static_cast<WPARAM>(-20), reinterpret_cast<LPARAM>(&ss), handled);
    }
    if (nFlags)
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

// ---- Text -------------------------------------------------------------

void CWnd::SetWindowText(LPCTSTR lpszString)
{
    // A null pointer is replaced by a valid string, so the WM_SETTEXT handler gets a non-null
    // lParam.
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpszString ? lpszString : ""));
}

int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const
{
    if (!lpszStringBuf || nMaxCount <= 0)
        return 0;
    // nMaxCount includes the terminating null. The cast is needed because SendMessage is not
    // const.
    return static_cast<int>(const_cast<CWnd*>(this)->SendMessage(WM_GETTEXT, static_cast<WPARAM>(nMaxCount),
                                                                  reinterpret_cast<LPARAM>(lpszStringBuf)));
}

void CWnd::GetWindowText(CString& rString) const
{
    int len = GetWindowTextLength();
    if (len <= 0) {
        rString.Empty();
        return;
    }
    // One more than the length leaves room for the terminator: 5 characters need a buffer of 6.
    // ReleaseBuffer then takes the count actually copied, which may differ from the length
    // reported before.
    char* buf = rString.GetBuffer(len + 1);
    int n = GetWindowText(buf, len + 1);
    rString.ReleaseBuffer(n);
}

int CWnd::GetWindowTextLength() const
{
    return static_cast<int>(const_cast<CWnd*>(this)->SendMessage(WM_GETTEXTLENGTH));
}

void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString)
{
    if (CWnd* w = GetDlgItem(nID))
        w->SetWindowText(lpszString);
}

int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    // Emptied first, so a missing control yields an empty string and 0 rather than the caller's
    // old text.
    rString.Empty();
    if (CWnd* w = GetDlgItem(nID))
        w->GetWindowText(rString);
    return rString.GetLength();
}

int CWnd::GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const
{
    if (CWnd* w = GetDlgItem(nID))
        return w->GetWindowText(lpStr, nMaxCount);
    // With no such control the buffer still ends up a terminated string, if it has room for one.
    if (lpStr && nMaxCount > 0)
        lpStr[0] = '\0';
    return 0;
}

void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned)
{
    CString s;
    // The same bits are read either way: 0xFFFFFFFF is written as -1 when signed and as 4294967295
    // when not.
    if (bSigned)
        s.Format("%d", static_cast<int>(nValue));
    else
        s.Format("%u", nValue);
    SetDlgItemText(nID, s);
}

UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const
{
    CString s;
    GetDlgItemText(nID, s);
    s.Trim();
    const char* p = s.GetString();
    char* end = nullptr;
    long long v = bSigned ? std::strtoll(p, &end, 10) : static_cast<long long>(std::strtoull(p, &end, 10));
    // The whole text must be a number: "12abc" stops at the a and fails. Empty text needs its own
    // test, because there the end pointer also sits on the terminator. strtoull accepts a minus
    // sign and wraps the value, so "-5" is refused when unsigned.
    bool ok = !s.IsEmpty() && end && *end == '\0' && (!bSigned ? (s[0] != '-') : true);
    if (lpTrans)
        *lpTrans = ok ? TRUE : FALSE;
    // A signed negative comes back as its unsigned bit pattern, -5 as 4294967291, and the caller
    // casts it back. As failure also gives 0, only lpTrans tells it from a real 0.
    return ok ? static_cast<UINT>(v) : 0;
}

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck)
{
    if (CWnd* w = GetDlgItem(nIDButton))
        w->SendMessage(BM_SETCHECK, nCheck, 0);
}

UINT CWnd::IsDlgButtonChecked(int nIDButton) const
{
    if (CWnd* w = GetDlgItem(nIDButton))
        return static_cast<UINT>(w->SendMessage(BM_GETCHECK, 0, 0));
    return 0;
}

void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
{
    // Both ends are included. For 100 to 103 with 102 chosen, 100, 101 and 103 are cleared; a
    // chosen ID outside the range clears them all. IDs without a control are skipped.
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        CheckDlgButton(id, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED);
}

int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton)
{
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        if (IsDlgButtonChecked(id))
            return id;
    return 0;
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? static_cast<HFONT>(pFont->m_hObject) : nullptr), bRedraw);
}

CFont* CWnd::GetFont() const
{
    HFONT h = reinterpret_cast<HFONT>(const_cast<CWnd*>(this)->SendMessage(WM_GETFONT));
    return h ? CFont::FromHandle(h) : nullptr;
}

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* w = GetDlgItem(nID);
    // A result of 0 can mean either a missing control or the message's own answer.
    return w ? w->SendMessage(message, wParam, lParam) : 0;
}
