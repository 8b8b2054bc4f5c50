// CPairEditDlg: the small dialog in which the matching editor takes a new
// or changed question/answer pair.
#pragma once

#include "foundation/ui/AppDialog.h"

class CPairEditDlg : public CAppDialog {
public:
    explicit CPairEditDlg(CWnd* pParent);

    CString m_strQuestion;
    CString m_strAnswer;

    void DoDataExchange(CDataExchange* pDX) override;
};
