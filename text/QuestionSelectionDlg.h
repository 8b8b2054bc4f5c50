// CQuestionSelectionDlg: lets an author pick the question of the page that
// a hypertext refers to. Each line shows a question holder's kind and name;
// on OK the chosen holder's element id is the result (empty when none).
#pragma once

#include "foundation/ui/AppDialog.h"
#include "platform/ui/ListBox.h"

class CPage;

class CQuestionSelectionDlg : public CAppDialog {
public:
    explicit CQuestionSelectionDlg(CWnd* pParent = nullptr);
    ~CQuestionSelectionDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnAdd() {}
    void OnHelp();

    CListBox m_list;
    CPage* m_pPage = nullptr;
    CString m_strChosenId;
};
