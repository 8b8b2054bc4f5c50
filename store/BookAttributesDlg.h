// CBookAttributesDlg: names a book ("Edit Book Attributes"). The caller sets
// the name (and whether the book is new), runs the dialog and on IDOK takes
// the name back. A book name may not hold a backslash.
#pragma once

#include "foundation/ui/AppDialog.h"
#include "platform/ui/Edit.h"

class CBookAttributesDlg : public CAppDialog {
public:
    explicit CBookAttributesDlg(CWnd* pParent = nullptr);

    BOOL m_bNewBook = FALSE;
    CEdit m_editName;
    CString m_strBookName;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnTechInfo();
};
