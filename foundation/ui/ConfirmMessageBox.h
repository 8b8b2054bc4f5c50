// CConfirmMessageBox: the program's message box, laid out at run time
// around its text, with an optional "Do not show this message again" check
// box. A named box remembers the tick in the profile section
// "Confirmations"; once ticked it is no longer shown and answers at once.
#pragma once

#include "platform/core/Rect.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Static.h"

class CDC;

constexpr const char* CONFIRMATIONS_SECTION = "Confirmations";

class CConfirmMessageBox : public CDialog {
public:
    CConfirmMessageBox(CWnd* pParent, LPCTSTR lpszName);

    CString m_strCaption;
    CString m_strText;
    CString m_strName;
    UINT m_nType = 0;
    int m_nStoredValue = 0;

    CButton m_btn[3];
    CButton m_checkDontShow;
    CStatic m_staticText;
    CStatic m_staticIcon;

    int ReadConfirmation();
    void WriteConfirmation(int nValue);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;

    // The standard icon the box shows (IDI_HAND, IDI_QUESTION,
    // IDI_EXCLAMATION, IDI_ASTERISK), or NULL for none.
    LPCTSTR GetIconId() const { return m_lpszIcon; }
    // Number of buttons made for the type (0 to 3).
    int GetButtonCount() const { return m_nButtons; }

    // Size of the text as the box lays it out: lines split at "\n"; the
    // height is the sum of the line heights; every further line may widen
    // the box by up to 14 pixels.
    static CSize MeasureText(CDC* pDC, const CString& strText);

private:
    LPCTSTR m_lpszIcon = nullptr;
    int m_nButtons = 0;
};
