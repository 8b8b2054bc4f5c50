// CPageLoginCfg: the Writer-mode "Field Names" page: the eight login fields'
// names and their Required, Show and Password boxes (a required field is
// always shown), kept in the course's "login_config.txt".
#pragma once

#include "foundation/ui/AppPropertyPage.h"
#include "questions/LoginRecordFile.h"

class CPmtStore;

class CPageLoginCfg : public CAppPropertyPage {
public:
    CPageLoginCfg();

    static const int s_RequiredIds[LOGIN_FIELD_COUNT];
    static const int s_ShowIds[LOGIN_FIELD_COUNT];
    static const int s_PasswordIds[LOGIN_FIELD_COUNT];

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnKillActive() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Writes the controls' values to "login_config.txt" when they differ
    // from what the course has (its default when it has none); called on OK
    // only, so that looking at the page changes nothing.
    BOOL SaveConfig();

    CPmtStore* m_pStore = nullptr;
    CString m_strNames[LOGIN_FIELD_COUNT];
    BOOL m_bRequired[LOGIN_FIELD_COUNT] = {};
    BOOL m_bShow[LOGIN_FIELD_COUNT] = {};
    BOOL m_bPassword[LOGIN_FIELD_COUNT] = {};
};
