// CPageQuestReport: the "Report" tab of the question editors: the
// question's name in reports (and its category, whose controls stay hidden).
#pragma once

#include "foundation/ui/AppPropertyPage.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"

class CPageHost;

class CPageQuestReport : public CAppPropertyPage {
public:
    static constexpr int MAX_NAME = 80;

    CPageQuestReport();

    CPageHost* m_pDocument = nullptr;
    CComboBox m_Category;
    CEdit m_NameEdit;
    CString m_strName;
    int m_nCategory = 0;
    int m_nPageNumber = -1;
    int m_nQuestionNumber = -1;
    CString m_strDefaultName;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};
