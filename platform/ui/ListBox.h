// CListBox: list boxes (class "LISTBOX"): sorted or not, single or multiple
// selection, item data, prefix search.
#pragma once

#include "platform/ui/ControlMessages.h"
#include "platform/ui/Wnd.h"

// Holds no list state of its own: the methods below Create pack their arguments into LB_ messages
// and cast the replies, so items and selection live in the control and failures come back as
// LB_ERR (-1).
class CListBox : public CWnd {
public:
    CListBox() = default;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    int GetCount() const { return I(Send(LB_GETCOUNT)); }
    int AddString(LPCTSTR lpszItem) { return I(Send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszItem))); }
    int InsertString(int nIndex, LPCTSTR lpszItem) { return I(Send(LB_INSERTSTRING, W(nIndex), reinterpret_cast<LPARAM>(lpszItem))); }
    int DeleteString(UINT nIndex) { return I(Send(LB_DELETESTRING, nIndex)); }
    void ResetContent() { Send(LB_RESETCONTENT); }
    // The buffer's size is not passed on, so it must already have room for the text and its
    // terminator.
    int GetText(int nIndex, LPTSTR lpszBuffer) const { return I(Send(LB_GETTEXT, W(nIndex), reinterpret_cast<LPARAM>(lpszBuffer))); }
    // Asks for the length first, so the string gets a buffer that fits; a bad index gives a
    // negative length and empties the string.
    void GetText(int nIndex, CString& rString) const
    {
        int n = GetTextLen(nIndex);
        if (n < 0) {
            rString.Empty();
            return;
        }
        Send(LB_GETTEXT, W(nIndex), reinterpret_cast<LPARAM>(rString.GetBuffer(n)));
        rString.ReleaseBuffer(n);
    }
    int GetTextLen(int nIndex) const { return I(Send(LB_GETTEXTLEN, W(nIndex))); }
    // LB_ERR arrives here as a value with all bits set, the same as stored data of -1.
    DWORD_PTR GetItemData(int nIndex) const { return static_cast<DWORD_PTR>(Send(LB_GETITEMDATA, W(nIndex))); }
    int SetItemData(int nIndex, DWORD_PTR dwItemData) { return I(Send(LB_SETITEMDATA, W(nIndex), static_cast<LPARAM>(dwItemData))); }
    void* GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
    int SetItemDataPtr(int nIndex, void* pData) { return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData)); }
    int GetCurSel() const { return I(Send(LB_GETCURSEL)); }
    int SetCurSel(int nSelect) { return I(Send(LB_SETCURSEL, W(nSelect))); }
    int GetSel(int nIndex) const { return I(Send(LB_GETSEL, W(nIndex))); }
    // The flag travels in wParam and the index in lParam, the reverse of most calls here; index -1
    // applies to all items.
    int SetSel(int nIndex, BOOL bSelect = TRUE) { return I(Send(LB_SETSEL, static_cast<WPARAM>(bSelect), nIndex)); }
    int SelItemRange(BOOL bSelect, int nFirstItem, int nLastItem)
    {
        // Both indexes share one LPARAM, 16 bits each, so they must lie between 0 and 65535: items
        // 2 to 5 are sent as 0x00050002.
        return I(Send(LB_SELITEMRANGE, static_cast<WPARAM>(bSelect), MAKELPARAM(static_cast<WORD>(nFirstItem), static_cast<WORD>(nLastItem))));
    }
    int GetSelCount() const { return I(Send(LB_GETSELCOUNT)); }
    // rgIndex needs room for nMaxItems ints; the result is the number of entries filled.
    int GetSelItems(int nMaxItems, LPINT rgIndex) const { return I(Send(LB_GETSELITEMS, W(nMaxItems), reinterpret_cast<LPARAM>(rgIndex))); }
    int FindString(int nStartAfter, LPCTSTR lpszItem) const { return I(Send(LB_FINDSTRING, W(nStartAfter), reinterpret_cast<LPARAM>(lpszItem))); }
    int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const { return I(Send(LB_FINDSTRINGEXACT, W(nIndexStart), reinterpret_cast<LPARAM>(lpszFind))); }
    int SelectString(int nStartAfter, LPCTSTR lpszItem) { return I(Send(LB_SELECTSTRING, W(nStartAfter), reinterpret_cast<LPARAM>(lpszItem))); }
    int GetTopIndex() const { return I(Send(LB_GETTOPINDEX)); }
    int SetTopIndex(int nIndex) { return I(Send(LB_SETTOPINDEX, W(nIndex))); }
    void SetHorizontalExtent(int cxExtent) { Send(LB_SETHORIZONTALEXTENT, W(cxExtent)); }
    int GetHorizontalExtent() const { return I(Send(LB_GETHORIZONTALEXTENT)); }
    // Stops are in dialog units. The control answers FALSE unless it has the LBS_USETABSTOPS
    // style.
    BOOL SetTabStops(int nTabStops, LPINT rgTabStops) { return static_cast<BOOL>(Send(LB_SETTABSTOPS, W(nTabStops), reinterpret_cast<LPARAM>(rgTabStops))); }
    // No stops brings back the default spacing of 32 dialog units.
    BOOL SetTabStops() { return SetTabStops(0, nullptr); }
    int GetItemHeight(int nIndex) const { return I(Send(LB_GETITEMHEIGHT, W(nIndex))); }
    int GetItemRect(int nIndex, LPRECT lpRect) const { return I(Send(LB_GETITEMRECT, W(nIndex), reinterpret_cast<LPARAM>(lpRect))); }
    int SetCaretIndex(int nIndex, BOOL bScroll = TRUE) { return I(Send(LB_SETCARETINDEX, W(nIndex), bScroll)); }
    int GetCaretIndex() const { return I(Send(LB_GETCARETINDEX)); }

protected:
    static int I(LRESULT r) { return static_cast<int>(r); }
    // Widens with the sign, so -1 stays -1 when the control casts wParam back to a signed number.
    static WPARAM W(int v) { return static_cast<WPARAM>(static_cast<LONG_PTR>(v)); }
    // SendMessage is not const, so the cast lets the query methods be const.
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return const_cast<CListBox*>(this)->SendMessage(message, wParam, lParam);
    }
};
