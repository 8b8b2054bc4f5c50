// CEditNumberDlg: asks for one whole number within a range, under the
// caller's caption. The caller sets the caption, the range and the result
// (the starting value), runs it and on IDOK reads the result.
#pragma once

#include "foundation/ui/AppDialog.h"
#include "platform/ui/Edit.h"

class CEditNumberDlg : public CAppDialog {
public:
    explicit CEditNumberDlg(CWnd* pParent = nullptr);
    ~CEditNumberDlg() override;

    CEdit m_edit;
    int m_nValue = 0;
    int m_nMinimum = -1;
    int m_nMaximum = 2147483647;
    int m_nResult = 0;
    CString m_strCaption = "Edit Number";

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
};
