// CSpinButtonCtrl: the up-down control ("msctls_updown32"). With
// UDS_SETBUDDYINT it writes its position into the buddy window's text;
// UDS_AUTOBUDDY takes the previous sibling as buddy. Clicks send
// UDN_DELTAPOS (WM_NOTIFY) and WM_VSCROLL/WM_HSCROLL to the parent.
#pragma once

#include "platform/ui/CommonControls.h"
#include "platform/ui/Wnd.h"

class CSpinButtonCtrl : public CWnd {
public:
    CSpinButtonCtrl();
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    using CWnd::Create;
    void SetRange(short nLower, short nUpper);
    void SetRange32(int nLower, int nUpper);
    DWORD GetRange() const;
    void GetRange32(int& nLower, int& nUpper) const;
    int SetPos(int nPos);
    int GetPos() const;
    CWnd* SetBuddy(CWnd* pWndBuddy);
    CWnd* GetBuddy() const;
};
