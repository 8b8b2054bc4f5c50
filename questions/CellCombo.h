// CCellCombo: the short-lived drop-down list that the test entry list opens
// over one cell to choose among fixed texts. It reports its choice to the
// list like CCellEdit (no text after Escape) and closes itself when it
// loses the focus.
#pragma once

#include "platform/ui/ComboBox.h"

#include <vector>

class CCellCombo : public CComboBox {
public:
    CCellCombo(int nItem, int nSubItem, std::vector<CString> choices, int nSelect);

    // Creates the window over rect of the list, fills it and takes the focus.
    BOOL CreateOver(DWORD dwStyle, const CRect& rect, CWnd* pList, UINT nID);

    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnKillFocus(CWnd* pNewWnd) override;
    BOOL OnReflectedCommand(UINT nCode) override;
    void PostNcDestroy() override;

    void Report();

    int GetItem() const { return m_nItem; }
    int GetSubItem() const { return m_nSubItem; }
    BOOL IsCancelled() const { return m_bEsc; }

private:
    int m_nItem;
    int m_nSubItem;
    std::vector<CString> m_Choices;
    int m_nSelect;
    BOOL m_bEsc = FALSE;
    BOOL m_bReported = FALSE;
};
