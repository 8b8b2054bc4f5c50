// CTabCtrl: the tab control ("SysTabControl32"): a row of tabs over a
// display area the program fills with its own windows. A click sends
// TCN_SELCHANGING (TRUE refuses) and TCN_SELCHANGE; SetCurSel sends
// nothing. TCS_OWNERDRAWFIXED tabs are drawn by the parent (WM_DRAWITEM,
// ODT_TAB, rcItem in the tab's own coordinates).
#pragma once

#include "platform/ui/CommonControls.h"
#include "platform/ui/Wnd.h"

class CImageList;

class CTabCtrl : public CWnd {
public:
    CTabCtrl();
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    using CWnd::Create;

    LONG InsertItem(int nItem, TCITEM* pTabCtrlItem);
    LONG InsertItem(int nItem, LPCTSTR lpszItem);
    LONG InsertItem(int nItem, LPCTSTR lpszItem, int nImage);
    BOOL DeleteItem(int nItem);
    BOOL DeleteAllItems();
    BOOL GetItem(int nItem, TCITEM* pTabCtrlItem) const;
    BOOL SetItem(int nItem, TCITEM* pTabCtrlItem);
    int GetItemCount() const;
    int GetCurSel() const;
    int SetCurSel(int nItem);
    int GetCurFocus() const { return GetCurSel(); }
    // bLarger FALSE: the display area of a window rectangle; TRUE: the
    // window rectangle around a display area.
    void AdjustRect(BOOL bLarger, LPRECT lpRect);
    BOOL GetItemRect(int nItem, LPRECT lpRect) const;
    int HitTest(TCHITTESTINFO* pHitTestInfo) const;
    CImageList* SetImageList(CImageList* pImageList);
    CImageList* GetImageList() const;
    int GetRowCount() const { return 1; }
};
