// CCourseSettingsDlg: the "Course Properties" sheet of Writer mode over the
// course's settings record: the course window size and title, the colour
// around pages and page compression ("Main"), score tracking and sending
// ("Tracking"), the Reader and Writer passwords, and the login fields and
// user list of the course ("Field Names", "Edit Users"). The sheet edits
// copies; the view takes them into the course settings on OK, and only
// what the author changed: opening the sheet, looking at its pages and
// Cancel change nothing of the course, and neither does OK without a change.
#pragma once

#include "foundation/ui/AppPropertyPage.h"
#include "foundation/ui/AppPropertySheet.h"
#include "questions/PageLoginCfg.h"
#include "questions/PageLoginUsers.h"

#include "shell/CourseSettings.h"

class CPmtStore;

class CCourseMainPage : public CAppPropertyPage {
public:
    CCourseMainPage();
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;

    int m_nScreenMode = 0;
    UINT m_nWidth = 640;
    UINT m_nHeight = 480;
    CString m_strTitle;
    int m_nBackground = 0; // 0 black, 1 grey
    int m_bCompress = 0;

private:
    // Width and height are typed only for the custom size.
    void EnableSize();
};

class CCourseTrackingPage : public CAppPropertyPage {
public:
    CCourseTrackingPage();
    void DoDataExchange(CDataExchange* pDX) override;

    int m_bTrack = 0;
    int m_bEncrypt = 0;
    int m_bKeyLines = 0;
    int m_bExtended = 0;
    CString m_strScoreDir;
    int m_bSendEmail = 0;
    CString m_strEmail;
    int m_bSendFtp = 0;
    CString m_strFtpAddress;
    CString m_strFtpUser;
    CString m_strFtpPassword;
    int m_bFtpAllowPlain = 0;
};

// One course password: set, changed or removed with Modify, which asks the
// old password first when one is set. Only its checksum is kept.
class CCoursePasswordPage : public CAppPropertyPage {
public:
    explicit CCoursePasswordPage(UINT nIDTemplate);
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The Modify button: TRUE when the password changed.
    BOOL Modify();

    int m_bOn = 0;
    DWORD m_dwChecksum = 0xFFFFFFFFu;
};

class CCourseSettingsDlg : public CAppPropertySheet {
public:
    explicit CCourseSettingsDlg(CWnd* pParent = nullptr);

    // Fills the pages from the settings (and the login pages' store).
    void Load(const CCourseSettings& settings, CPmtStore* pStore);
    // Writes the values the author changed on the pages into the settings
    // (the ones Load was given); the others stay as the course has them.
    // TRUE when anything changed.
    BOOL Store(CCourseSettings& settings) const;

    CCourseMainPage m_main;
    CCourseTrackingPage m_tracking;
    CCoursePasswordPage m_reader;
    CCoursePasswordPage m_writer;
    CPageLoginCfg m_loginFields;
    CPageLoginUsers m_loginUsers;
};
