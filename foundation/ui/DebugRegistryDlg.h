// CDebugRegistryDlg: a support dialog that lists every registry-backed
// setting with its value and replaces the value of one setting at a time
// through the setting itself, so a change reaches the profile at once.
#pragma once

#include "foundation/ui/AppDialog.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"

class CRegIntSetting;
class CRegStringSetting;

class CDebugRegistryDlg : public CAppDialog {
public:
    explicit CDebugRegistryDlg(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    void FillList();
    void OnSelChangeList();
    void OnModify();

    // The number a line carries: k for the k-th integer setting, this plus
    // k for the k-th text setting.
    static constexpr int kTextSettingBase = 32768;

    CEdit m_editValue;
    CListBox m_listSettings;

private:
    // The setting of the selected line; both NULL when there is none.
    void FindSelectedSetting(CRegIntSetting*& pInt, CRegStringSetting*& pText) const;
};
