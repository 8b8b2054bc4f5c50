// CComboBox: simple, drop-down and drop-down-list combo boxes (class
// "COMBOBOX") with item data.
#pragma once

#include "platform/ui/ControlMessages.h"
#include "platform/ui/Wnd.h"

// A thin layer over the control's window messages: most methods pack their arguments into one
// message, and Send returns the control's answer. No list state is kept here, so the answers
// reflect the control at the time of the call. Failures arrive as CB_ERR, which is -1 after
// narrowing to int.
class CComboBox : public CWnd {
public:
    CComboBox() = default;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    int GetCount() const { return I(Send(CB_GETCOUNT)); }
    // In an owner-drawn list without strings, the control stores this pointer's value as the
    // item's data instead of copying text.
    int AddString(LPCTSTR lpszString) { return I(Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszString))); }
    int InsertString(int nIndex, LPCTSTR lpszString) { return I(Send(CB_INSERTSTRING, W(nIndex), reinterpret_cast<LPARAM>(lpszString))); }
    int DeleteString(UINT nIndex) { return I(Send(CB_DELETESTRING, nIndex)); }
    void ResetContent() { Send(CB_RESETCONTENT); }
    // The buffer must have room for GetLBTextLen(nIndex) characters and the terminator.
    int GetLBText(int nIndex, LPTSTR lpszText) const { return I(Send(CB_GETLBTEXT, W(nIndex), reinterpret_cast<LPARAM>(lpszText))); }
    void GetLBText(int nIndex, CString& rString) const
    {
        // The length is asked first because the message carries no buffer size. A bad index gives
        // a negative length and leaves rString empty.
        int n = GetLBTextLen(nIndex);
        if (n < 0) {
            rString.Empty();
            return;
        }
        Send(CB_GETLBTEXT, W(nIndex), reinterpret_cast<LPARAM>(rString.GetBuffer(n)));
        // The length is passed explicitly, so rString ends up with the n characters measured
        // above.
        rString.ReleaseBuffer(n);
    }
    int GetLBTextLen(int nIndex) const { return I(Send(CB_GETLBTEXTLEN, W(nIndex))); }
    DWORD_PTR GetItemData(int nIndex) const { return static_cast<DWORD_PTR>(Send(CB_GETITEMDATA, W(nIndex))); }
    int SetItemData(int nIndex, DWORD_PTR dwItemData) { return I(Send(CB_SETITEMDATA, W(nIndex), static_cast<LPARAM>(dwItemData))); }
    void* GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
    // Only the address is stored; deleting the item or resetting the list does not free what it
    // points to.
    int SetItemDataPtr(int nIndex, void* pData) { return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData)); }
    int GetCurSel() const { return I(Send(CB_GETCURSEL)); }
    // Passing -1 clears the selection and also returns CB_ERR, so that answer is no failure in
    // this case.
    int SetCurSel(int nSelect) { return I(Send(CB_SETCURSEL, W(nSelect))); }
    int FindString(int nStartAfter, LPCTSTR lpszString) const { return I(Send(CB_FINDSTRING, W(nStartAfter), reinterpret_cast<LPARAM>(lpszString))); }
    int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const { return I(Send(CB_FINDSTRINGEXACT, W(nIndexStart), reinterpret_cast<LPARAM>(lpszFind))); }
    int SelectString(int nStartAfter, LPCTSTR lpszString) { return I(Send(CB_SELECTSTRING, W(nStartAfter), reinterpret_cast<LPARAM>(lpszString))); }
    BOOL LimitText(int nMaxChars) { return static_cast<BOOL>(Send(CB_LIMITTEXT, W(nMaxChars))); }
    BOOL SetEditSel(int nStartChar, int nEndChar)
    {
        // Both ends travel as 16-bit words; -1 becomes 0xFFFF, which the control reads back as -1.
        return static_cast<BOOL>(Send(CB_SETEDITSEL, 0, MAKELPARAM(static_cast<WORD>(nStartChar), static_cast<WORD>(nEndChar))));
    }
    DWORD GetEditSel() const { return static_cast<DWORD>(Send(CB_GETEDITSEL)); }
    void ShowDropDown(BOOL bShowIt = TRUE) { Send(CB_SHOWDROPDOWN, static_cast<WPARAM>(bShowIt)); }
    BOOL GetDroppedState() const { return static_cast<BOOL>(Send(CB_GETDROPPEDSTATE)); }
    int SetDroppedWidth(UINT nWidth) { return I(Send(CB_SETDROPPEDWIDTH, nWidth)); }
    int GetItemHeight(int nIndex) const { return I(Send(CB_GETITEMHEIGHT, W(nIndex))); }
    void Clear() { Send(WM_CLEAR); }
    void Copy() { Send(WM_COPY); }
    void Cut() { Send(WM_CUT); }
    void Paste() { Send(WM_PASTE); }

protected:
    static int I(LRESULT r) { return static_cast<int>(r); }
    // Keeps the sign while widening, so an index of -1 is still -1 when the control narrows it
    // again.
    static WPARAM W(int v) { return static_cast<WPARAM>(static_cast<LONG_PTR>(v)); }
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        // SendMessage is not const; the cast lets the query methods be const.
        return const_cast<CComboBox*>(this)->SendMessage(message, wParam, lParam);
    }
};
