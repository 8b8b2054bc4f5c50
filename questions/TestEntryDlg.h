// CTestEntryDlg: "Edit TstCfg Data": one book entry of a test configuration
// edited by hand (include, book file and name, question total, questions to
// ask, order). "To Be Asked" may not exceed "Question Total".
#pragma once

#include "foundation/ui/AppDialog.h"
#include "store/model/TestBookEntry.h"

class CTestEntryDlg : public CAppDialog {
public:
    explicit CTestEntryDlg(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // Filled before DoModal, read after IDOK.
    CTestBookEntry m_Entry;

private:
    int ReadNumber(int nId) const;
    // The first line of an edit, at most 256 characters.
    CString ReadName(int nId) const;

    CString m_strToAskOnFocus;
};
