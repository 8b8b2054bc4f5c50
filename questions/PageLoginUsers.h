// CPageLoginUsers: the Writer-mode "Edit Users" page: the course's users one
// record at a time, with browsing, adding, editing, deleting, and import and
// export as text files; kept in the course's "login.txt" on OK.
#pragma once

#include "foundation/ui/AppPropertyPage.h"
#include "questions/LoginUserList.h"

class CPageLoginCfg;
class CPmtStore;

class CPageLoginUsers : public CAppPropertyPage {
public:
    CPageLoginUsers();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    void ShowRecord(int nRecord);
    void LoadLabels();
    // TRUE when the user list was written (or the author went on).
    BOOL SaveUsers();

    CPmtStore* m_pStore = nullptr;
    // The sheet's Field Names page, when it has one: once it has been shown,
    // its names (not yet in the course before OK) are the labels here.
    const CPageLoginCfg* m_pFieldNames = nullptr;
    CLoginUserList m_List;

private:
    void ReadValues(CString values[LOGIN_FIELD_COUNT]) const;
    void UpdateButtons();
};
