// CEdit: single- and multi-line edit controls (class "EDIT").
#pragma once

#include "platform/ui/ControlMessages.h"
#include "platform/ui/Wnd.h"

#include <cstring>

// Wraps an edit control's messages in typed calls: each method packs its arguments into WPARAM and
// LPARAM, goes through Send, and casts the result back. No text or selection is kept here, so the
// answers come from the control and the window must exist first.
class CEdit : public CWnd {
public:
    CEdit() = default;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE) { Send(EM_SETSEL, static_cast<WPARAM>(nStartChar), nEndChar); }
    // Both halves are read as signed 16-bit numbers, so 0xFFFF becomes -1: a low half of 0 with a
    // high half of 0xFFFF selects the whole text.
    void SetSel(DWORD dwSelection, BOOL bNoScroll = FALSE) { SetSel(static_cast<short>(LOWORD(dwSelection)), static_cast<short>(HIWORD(dwSelection)), bNoScroll); }
    DWORD GetSel() const { return static_cast<DWORD>(Send(EM_GETSEL)); }
    // Receives both ends as full DWORDs, where the packed overload has 16 bits for each end.
    void GetSel(int& nStartChar, int& nEndChar) const
    {
        DWORD s = 0, e = 0;
        Send(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
        nStartChar = static_cast<int>(s);
        nEndChar = static_cast<int>(e);
    }
    void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE) { Send(EM_REPLACESEL, bCanUndo, reinterpret_cast<LPARAM>(lpszNewText)); }
    void LimitText(int nChars = 0) { Send(EM_LIMITTEXT, static_cast<WPARAM>(nChars)); }
    void SetLimitText(UINT nMax) { Send(EM_LIMITTEXT, nMax); }
    UINT GetLimitText() const { return static_cast<UINT>(Send(EM_GETLIMITTEXT)); }
    BOOL SetReadOnly(BOOL bReadOnly = TRUE) { return static_cast<BOOL>(Send(EM_SETREADONLY, static_cast<WPARAM>(bReadOnly))); }
    BOOL GetModify() const { return static_cast<BOOL>(Send(EM_GETMODIFY)); }
    void SetModify(BOOL bModified = TRUE) { Send(EM_SETMODIFY, static_cast<WPARAM>(bModified)); }
    int GetLineCount() const { return static_cast<int>(Send(EM_GETLINECOUNT)); }
    // The default of -1 asks for the line that holds the caret.
    int LineIndex(int nLine = -1) const { return static_cast<int>(Send(EM_LINEINDEX, static_cast<WPARAM>(nLine))); }
    int LineLength(int nChar = -1) const { return static_cast<int>(Send(EM_LINELENGTH, static_cast<WPARAM>(nChar))); }
    int GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const
    {
        // The first two bytes of the buffer carry its size to the control, so a smaller buffer
        // cannot be used.
        if (nMaxLength < 2)
            return 0;
        WORD max = static_cast<WORD>(nMaxLength);
        std::memcpy(lpszBuffer, &max, sizeof max);
        // The control adds no ending null. The caller ends the text at the returned count.
        return static_cast<int>(Send(EM_GETLINE, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszBuffer)));
    }
    // Going through unsigned char keeps a character above 127 from being sign-extended into a huge
    // WPARAM.
    void SetPasswordChar(TCHAR ch) { Send(EM_SETPASSWORDCHAR, static_cast<WPARAM>(static_cast<unsigned char>(ch))); }
    TCHAR GetPasswordChar() const { return static_cast<TCHAR>(Send(EM_GETPASSWORDCHAR)); }
    BOOL CanUndo() const { return static_cast<BOOL>(Send(EM_CANUNDO)); }
    BOOL Undo() { return static_cast<BOOL>(Send(EM_UNDO)); }
    void EmptyUndoBuffer() { Send(EM_EMPTYUNDOBUFFER); }
    int GetFirstVisibleLine() const { return static_cast<int>(Send(EM_GETFIRSTVISIBLELINE)); }
    void Cut() { Send(WM_CUT); }
    void Copy() { Send(WM_COPY); }
    void Paste() { Send(WM_PASTE); }
    void Clear() { Send(WM_CLEAR); }

protected:
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        // The cast lets the const queries use SendMessage, which is not const.
        return const_cast<CEdit*>(this)->SendMessage(message, wParam, lParam);
    }
};
