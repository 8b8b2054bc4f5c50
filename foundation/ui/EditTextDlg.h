// CEditTextDlg: asks for one line of text under the caller's caption (an
// empty caption keeps "Edit Text"). The caller sets the caption and the
// text, runs it and on IDOK reads the text.
#pragma once

#include "foundation/ui/AppDialog.h"
#include "platform/ui/Edit.h"

class CEditTextDlg : public CAppDialog {
public:
    explicit CEditTextDlg(CWnd* pParent = nullptr);
    ~CEditTextDlg() override;

    CString m_strText;
    CString m_strCaption;
    CEdit m_edit;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
};
