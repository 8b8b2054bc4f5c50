// CCellEditEnd: what the in-place cell editors of the test entry list share
// about ending an edit: Return and Escape give the focus back to the list,
// and the list hears the result once by the end-of-label-edit notification
// (no text after Escape).
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"

class CWnd;

class CCellEditEnd {
public:
    // Handles Return and Escape typed into pEditor: marks Escape in bEsc
    // and hands the focus back to the list. TRUE when the key was one of them.
    static BOOL OnEndKey(CWnd* pEditor, UINT nChar, BOOL& bEsc);
    // Sends the end-of-label-edit notification for the cell to the list's
    // owner (or the list itself), with strText unless bEsc.
    static void Notify(CWnd* pEditor, int nItem, int nSubItem, BOOL bEsc, const CString& strText);
};
