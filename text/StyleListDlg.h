// CStyleListDlg: lists the names of the style sheet's styles of one kind
// (character or paragraph) and gives back the sheet index of the chosen
// one, -1 when none was chosen.
#pragma once

#include "foundation/ui/AppDialog.h"
#include "platform/ui/ListBox.h"

class CStyleListDlg : public CAppDialog {
public:
    explicit CStyleListDlg(int nFilterKind, CWnd* pParent = nullptr);
    ~CStyleListDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

    CListBox m_list;
    int m_nFilterKind;
    int m_nChosen = -1;
};
