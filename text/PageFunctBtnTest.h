// CPageFunctBtnTest: the test a "Jump to a test and return" starts, chosen
// from the course's test configurations (sub-files ending in ".TST").
#pragma once

#include "platform/ui/ListCtrl.h"
#include "text/FunctBtnPage.h"

class CPmtStore;

class CPageFunctBtnTest : public CFunctBtnPage {
public:
    CPageFunctBtnTest();
    BOOL AppliesTo(int nFunctionCode) const override { return nFunctionCode == 260; }
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    CListCtrl& GetList() { return m_list; }

    CString m_strTest;
    CPmtStore* m_pmtData = nullptr;
    CString m_strFolderPrefix;

private:
    CListCtrl m_list;
};
