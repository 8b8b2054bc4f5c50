// CCellEdit: the short-lived edit box that the test entry list opens over
// one cell. It takes digits only, widens while the text grows, and when it
// loses the focus tells its list the result by the end-of-label-edit
// notification (no text after Escape) and then goes away.
#pragma once

#include "platform/ui/Edit.h"

class CCellEdit : public CEdit {
public:
    CCellEdit(int nItem, int nSubItem, const CString& strInitText);

    // Creates the window over rect of the list and takes the focus.
    BOOL CreateOver(DWORD dwStyle, const CRect& rect, CWnd* pList, UINT nID);

    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnKillFocus(CWnd* pNewWnd) override;
    void PostNcDestroy() override;

    // Sends the notification once; later calls do nothing.
    void Report();

    int GetItem() const { return m_nItem; }
    int GetSubItem() const { return m_nSubItem; }
    BOOL IsCancelled() const { return m_bEsc; }

private:
    int m_nItem;
    int m_nSubItem;
    CString m_strInitText;
    BOOL m_bEsc = FALSE;
    BOOL m_bReported = FALSE;
};
