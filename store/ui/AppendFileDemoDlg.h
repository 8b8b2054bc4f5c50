// CAppendFileDemoDlg: a developer's view of the files appended to the
// running program: their names, the program file's size, and for the chosen
// file its offset, size and content, which can be copied out to disk. The
// menus do not offer it.
#pragma once

#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"

class CAppendFileDemoDlg : public CDialog {
public:
    explicit CAppendFileDemoDlg(CWnd* pParent = nullptr);

    CComboBox m_comboFiles;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnDestroy() override;
    void OnGet();
    void OnCopy();

    enum { TIMER_BUTTONS = 123 };

private:
    // The selected file's name; FALSE (after saying so) when none is chosen.
    BOOL GetSelectedName(CString& strName);
};
