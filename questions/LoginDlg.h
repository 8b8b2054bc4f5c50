// CLoginDlg: the reader's "Login" before a test: up to eight fields named,
// shown, required and masked by the course's login configuration, checked
// against the course's user list when the test asks for it.
#pragma once

#include "foundation/ui/AppDialog.h"
#include "platform/core/StringArray.h"
#include "questions/LoginRecordFile.h"

class CPmtStore;

class CLoginDlg : public CAppDialog {
public:
    explicit CLoginDlg(CWnd* pParent = nullptr);

    static const int s_EditIds[LOGIN_FIELD_COUNT];
    static const int s_LabelIds[LOGIN_FIELD_COUNT];

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // TRUE when the values may log in: always without a user check, else
    // when a user record matches every required field (masked fields
    // exactly, the others ignoring case).
    BOOL IsAccepted(const CString values[LOGIN_FIELD_COUNT]);
    // TRUE when every shown, required field holds text.
    BOOL AreRequiredFieldsFilled(const CString values[LOGIN_FIELD_COUNT]) const;
    int CountVisibleFields() const { return m_nVisible; }
    const CLoginRecordFile& GetConfig() const { return m_Config; }

    int m_bCheckUsers = 0;
    CString m_strDocumentName;
    CPmtStore* m_pStore = nullptr;
    // Out: the eight values after a login that asked (empty when none).
    CStringArray m_arrEntered;

private:
    void LoadConfig();
    BOOL IsRequired(int i) const;
    BOOL IsShown(int i) const;
    BOOL IsMasked(int i) const;
    void ReadEdits(CString values[LOGIN_FIELD_COUNT]) const;
    void UpdateOkButton();

    CLoginRecordFile m_Config;
    BOOL m_bConfigFound = FALSE;
    int m_nVisible = 0;
};
