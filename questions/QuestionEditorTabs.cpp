/*
 * Fills a tab control with page windows, one child and one tab for each AddPage call, and then
 * shows the first page. Pages must be added in tab order, and ShowFirstPage comes after them.
 */
#include "questions/QuestionEditorTabs.h"

#include "foundation/ui/AppTabCtrl.h"
#include "platform/ui/Dialog.h"

BOOL CQuestionEditorTabs::AddPage(CAppTabCtrl& tabs, CDialog& page, UINT nTemplate, const char* pszText)
{
    // A page that fails adds no tab, so tabs and child windows stay in step.
    if (!page.Create(nTemplate, &tabs))
        return FALSE;
    page.ShowWindow(SW_HIDE);
    page.UpdateData(FALSE);
    tabs.AddTab(pszText);
    return TRUE;
}

void CQuestionEditorTabs::ShowFirstPage(CAppTabCtrl& tabs)
{
    tabs.SetCurSel(0);
    CRect rcFirst;
    tabs.GetItemRect(0, &rcFirst);
    if (CWnd* pPage = tabs.GetWindow(GW_CHILD)) {
        // A first tab item with left 2 and bottom 20 puts the page at 7, 25. SWP_NOZORDER keeps
        // the order of the children, by which pages and tabs are matched.
        pPage->SetWindowPos(nullptr, rcFirst.left + 5, rcFirst.bottom + 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        pPage->ShowWindow(SW_SHOW);
    }
}
