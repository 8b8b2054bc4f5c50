// The editor of one profile text: a tool tip, a button caption or a static
// caption (ProfileTexts.h). The caller sets the number, the current text,
// the section and the caption, runs it modally, and on IDOK reads the text
// back from the profile.
#pragma once

#include "platform/ui/Dialog.h"

class CEditToolTipDlg : public CDialog {
public:
    explicit CEditToolTipDlg(CWnd* pParent = nullptr);

    UINT m_nNumber = 0;
    // Cut to the sizes the dialog keeps (511, 80, 127 and 127 characters).
    void SetInitialText(LPCTSTR lpszText);
    void SetCurrentText(LPCTSTR lpszText);
    void SetSection(LPCTSTR lpszSection);
    void SetCaption(LPCTSTR lpszCaption);
    const CString& GetSection() const { return m_strSection; }

    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CString m_strInitialText;
    CString m_strCurrentText;
    CString m_strSection;
    CString m_strCaption;
};
