// CQuestionEditorTabs: how the question editors put their tab pages into a
// tab control: each page is a hidden child of the control in tab order, so
// that the control shows the page of the selected tab (5 pixels right of
// and below the first tab's item).
#pragma once

#include "platform/core/Types.h"

class CAppTabCtrl;
class CDialog;

class CQuestionEditorTabs {
public:
    // Creates the page from its template inside the control, hidden, lets
    // it show its fields and adds its tab; FALSE when the page fails.
    static BOOL AddPage(CAppTabCtrl& tabs, CDialog& page, UINT nTemplate, const char* pszText);
    // Selects the first tab and shows its page.
    static void ShowFirstPage(CAppTabCtrl& tabs);
};
