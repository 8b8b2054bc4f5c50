/*
 * Shows a course's settings on the pages of a property sheet and gives back only what the author
 * changed. Load copies the settings into the page members, each page exchanges its members with
 * its controls, and Store compares the pages with a second, undisplayed dialog loaded from the
 * same settings. The password pages work differently: their Modify button changes the page members
 * at once, yet the course settings only change with Store. The login pages get the store pointer
 * in Load and take no part in Store.
 */
#include "shell/CourseSettingsDlg.h"

#include "platform/core/Modal.h"
#include "platform/ui/DataExchange.h"
#include "questions/ResultsFile.h"
#include "resources/ids/CourseSettingsDlg.h"
#include "shell/CourseSettings.h"

namespace {

// The window sizes of the fixed choices, by screen mode.
constexpr UINT kSizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1152, 864}, {1280, 1024}};

} // namespace

CCourseMainPage::CCourseMainPage() : CAppPropertyPage(IDD_COURSE_MAIN) {}

void CCourseMainPage::DoDataExchange(CDataExchange* pDX)
{
    CAppPropertyPage::DoDataExchange(pDX);
    // The radio buttons must stand in the order of CourseScreenMode, because the index of the
    // chosen one is the mode. This exchange comes first since the size fields below depend on its
    // result.
    DDX_Radio(pDX, IDC_COURSE_SIZE_640, m_nScreenMode);
    // The fixed choices take their own size; the others the typed one.
    if (!pDX->m_bSaveAndValidate || m_nScreenMode >= SCREEN_NOT_LIMITED) {
        // When saving, this is reached only for the last two modes, so leftover text in the size
        // fields cannot block a fixed choice.
        DDX_Text(pDX, IDC_COURSE_WIDTH, m_nWidth);
        // The range check directly follows the exchange of its own field, so that a failure puts
        // the focus there. A course of unlimited size is not checked.
        if (pDX->m_bSaveAndValidate && m_nScreenMode == SCREEN_CUSTOM)
            DDV_MinMaxUInt(pDX, m_nWidth, 1, 1280);
        DDX_Text(pDX, IDC_COURSE_HEIGHT, m_nHeight);
        if (pDX->m_bSaveAndValidate && m_nScreenMode == SCREEN_CUSTOM)
            DDV_MinMaxUInt(pDX, m_nHeight, 1, 1024);
    }
    DDX_Text(pDX, IDC_COURSE_TITLE, m_strTitle);
    DDV_MaxChars(pDX, m_strTitle, 128);
    // Index 0 is black and 1 is grey, the same numbers Load and Store use.
    DDX_Radio(pDX, IDC_COURSE_BACK_BLACK, m_nBackground);
    DDX_Check(pDX, IDC_COURSE_COMPRESS, m_bCompress);
    // The lower bound covers -1, which the exchange gives when no button is chosen and which would
    // index before the table. Mode 2 sets 1024 x 768.
    if (pDX->m_bSaveAndValidate && m_nScreenMode >= 0 && m_nScreenMode < SCREEN_NOT_LIMITED) {
        m_nWidth = kSizes[m_nScreenMode][0];
        m_nHeight = kSizes[m_nScreenMode][1];
    }
}

BOOL CCourseMainPage::OnInitDialog()
{
    CAppPropertyPage::OnInitDialog();
    // This follows the base call because it reads the radio buttons, which the first data exchange
    // has set by then.
    EnableSize();
    return TRUE;
}

void CCourseMainPage::EnableSize()
{
    // The button is asked and not m_nScreenMode, because the member changes only when the page is
    // saved while the fields must follow each click.
    const BOOL bCustom = IsDlgButtonChecked(IDC_COURSE_SIZE_CUSTOM) == BST_CHECKED;
    for (int nId : {IDC_COURSE_WIDTH, IDC_COURSE_HEIGHT})
        if (CWnd* pWnd = GetDlgItem(nId))
            pWnd->EnableWindow(bCustom);
}

BOOL CCourseMainPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nId = LOWORD(wParam);
    if (nId >= IDC_COURSE_SIZE_640 && nId <= IDC_COURSE_SIZE_CUSTOM && HIWORD(wParam) == BN_CLICKED) {
        // A fixed choice shows its size.
        const int nMode = static_cast<int>(nId - IDC_COURSE_SIZE_640);
        // The ids of the size buttons run in mode order, so the distance from the first is the
        // mode: the fourth button gives 3 and shows 1152 x 864. The last two choices leave the
        // numbers as they are.
        if (nMode < SCREEN_NOT_LIMITED) {
            SetDlgItemInt(IDC_COURSE_WIDTH, kSizes[nMode][0], FALSE);
            SetDlgItemInt(IDC_COURSE_HEIGHT, kSizes[nMode][1], FALSE);
        }
        EnableSize();
    }
    // The click still goes on to the base class, since only the display of the size was handled
    // here.
    return CAppPropertyPage::OnCommand(wParam, lParam);
}

CCourseTrackingPage::CCourseTrackingPage() : CAppPropertyPage(IDD_COURSE_TRACKING) {}

void CCourseTrackingPage::DoDataExchange(CDataExchange* pDX)
{
    CAppPropertyPage::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_COURSE_TRACK, m_bTrack);
    DDX_Check(pDX, IDC_COURSE_ENCRYPT, m_bEncrypt);
    DDX_Check(pDX, IDC_COURSE_KEY_LINES, m_bKeyLines);
    DDX_Check(pDX, IDC_COURSE_EXTENDED, m_bExtended);
    DDX_Text(pDX, IDC_COURSE_SCORE_DIR, m_strScoreDir);
    DDV_MaxChars(pDX, m_strScoreDir, 255);
    // Results are written inside the results folder only: a folder outside
    // it is refused here, where the author types it, rather than at the end
    // of every test.
    if (pDX->m_bSaveAndValidate) {
        CString strResolved;
        // The resolved path serves only as a test; the setting keeps the text as the author typed
        // it.
        if (!CResultsFile::ResolveScoreDir(m_strScoreDir, strResolved)) {
            // Fail leaves this function by an exception, so the field to return to must be named
            // and the message shown before it. The fields below are then not read in this pass.
            pDX->PrepareEditCtrl(IDC_COURSE_SCORE_DIR);
            CString strText;
            strText.Format("The score directory %s is not inside the results folder %s.\n"
                           "Type a folder inside it, such as Scores, or leave it empty for the results folder itself.",
                           m_strScoreDir.GetString(), CResultsFile::GetResultsRoot().GetString());
            AfxMessageBox(strText, MB_OK | MB_ICONSTOP);
            pDX->Fail();
        }
    }
    DDX_Check(pDX, IDC_COURSE_SEND_EMAIL, m_bSendEmail);
    DDX_Text(pDX, IDC_COURSE_EMAIL, m_strEmail);
    DDV_MaxChars(pDX, m_strEmail, 255);
    DDX_Check(pDX, IDC_COURSE_SEND_FTP, m_bSendFtp);
    DDX_Text(pDX, IDC_COURSE_FTP_ADDRESS, m_strFtpAddress);
    DDV_MaxChars(pDX, m_strFtpAddress, 255);
    DDX_Text(pDX, IDC_COURSE_FTP_USER, m_strFtpUser);
    DDV_MaxChars(pDX, m_strFtpUser, 80);
    DDX_Text(pDX, IDC_COURSE_FTP_PASSWORD, m_strFtpPassword);
    DDV_MaxChars(pDX, m_strFtpPassword, 80);
    DDX_Check(pDX, IDC_COURSE_FTP_ALLOW_PLAIN, m_bFtpAllowPlain);
}

CCoursePasswordPage::CCoursePasswordPage(UINT nIDTemplate) : CAppPropertyPage(nIDTemplate) {}

BOOL CCoursePasswordPage::OnInitDialog()
{
    CAppPropertyPage::OnInitDialog();
    // The box only shows whether a password is set; Modify changes it.
    CheckDlgButton(IDC_COURSE_PW_ON, m_bOn ? BST_CHECKED : BST_UNCHECKED);
    // Disabling the box keeps its tick in step with m_bOn, as a click could otherwise change what
    // it shows without changing the password.
    if (CWnd* pBox = GetDlgItem(IDC_COURSE_PW_ON))
        pBox->EnableWindow(FALSE);
    return TRUE;
}

BOOL CCoursePasswordPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_COURSE_PW_MODIFY && HIWORD(wParam) == BN_CLICKED) {
        Modify();
        return TRUE;
    }
    return CAppPropertyPage::OnCommand(wParam, lParam);
}

// Reads the three fields directly, without the page's data exchange, and changes the page only
// when all checks pass. A refused attempt leaves the fields filled for another try.
BOOL CCoursePasswordPage::Modify()
{
    CString strOld, strNew, strConfirm;
    GetDlgItemText(IDC_COURSE_PW_OLD, strOld);
    GetDlgItemText(IDC_COURSE_PW_NEW, strNew);
    GetDlgItemText(IDC_COURSE_PW_CONFIRM, strConfirm);
    // The old password is asked for only while one is set, so with m_bOn at 0 whatever stands in
    // that field is ignored.
    if (m_bOn && PasswordChecksum(strOld) != m_dwChecksum) {
        AfxMessageBox("The old password is not correct.", MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    if (strNew != strConfirm) {
        AfxMessageBox("The new password and its confirmation differ.", MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    // An empty new password removes the password.
    m_bOn = strNew.IsEmpty() ? 0 : 1;
    // For an empty text this gives 0xFFFFFFFF, the value a course without a password starts with.
    // Setting a password and removing it again in one session thus looks unchanged to Store for
    // such a course.
    m_dwChecksum = PasswordChecksum(strNew);
    for (int nId : {IDC_COURSE_PW_OLD, IDC_COURSE_PW_NEW, IDC_COURSE_PW_CONFIRM})
        SetDlgItemText(nId, "");
    CheckDlgButton(IDC_COURSE_PW_ON, m_bOn ? BST_CHECKED : BST_UNCHECKED);
    AfxMessageBox(m_bOn ? "The password was changed." : "The password was removed.", MB_OK | MB_ICONINFORMATION);
    return TRUE;
}

CCourseSettingsDlg::CCourseSettingsDlg(CWnd* pParent)
    : CAppPropertySheet("Course Properties", pParent), m_reader(IDD_COURSE_READER_PASSWORD),
      m_writer(IDD_COURSE_WRITER_PASSWORD)
{
    // The sheet has no Apply button; the flag must be set before the sheet is created.
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
    AddPage(&m_main);
    AddPage(&m_tracking);
    AddPage(&m_reader);
    AddPage(&m_writer);
    AddPage(&m_loginFields);
    AddPage(&m_loginUsers);
    // Both pages are members of this dialog, so the pointer stays valid as long as the users page
    // exists.
    m_loginUsers.m_pFieldNames = &m_loginFields;
}

// Fills the pages before they are shown. Store calls it too, to rebuild the starting values, so a
// conversion made here affects what counts as a change there.
void CCourseSettingsDlg::Load(const CCourseSettings& s, CPmtStore* pStore)
{
    // A mode beyond SCREEN_CUSTOM, such as 7, has no button and is shown as the first choice.
    m_main.m_nScreenMode = s.m_nScreenMode <= SCREEN_CUSTOM ? static_cast<int>(s.m_nScreenMode) : 0;
    m_main.m_nWidth = s.m_nWidth;
    m_main.m_nHeight = s.m_nHeight;
    m_main.m_strTitle = s.m_strTitle;
    // Two buttons cover all colours: grey is 1, and anything else appears as Black.
    m_main.m_nBackground = s.m_crBackground == COURSE_GREY_BACKGROUND ? 1 : 0;
    m_main.m_bCompress = s.m_bCompressPages;
    m_tracking.m_bTrack = s.m_bTrack;
    m_tracking.m_bEncrypt = s.m_bEncryptData;
    m_tracking.m_bKeyLines = s.m_bIncludeKey;
    m_tracking.m_bExtended = s.m_bExtendedInfo;
    m_tracking.m_strScoreDir = s.m_strScoreDir;
    m_tracking.m_bSendEmail = s.m_bSendEmail;
    m_tracking.m_strEmail = s.m_strEmailRecipient;
    m_tracking.m_bSendFtp = s.m_bSendFtp;
    m_tracking.m_strFtpAddress = s.m_strFtpAddress;
    m_tracking.m_strFtpUser = s.m_strFtpUser;
    m_tracking.m_strFtpPassword = s.m_strFtpPassword;
    m_tracking.m_bFtpAllowPlain = s.m_bFtpAllowPlain;
    m_reader.m_bOn = s.m_bReaderPassword;
    m_reader.m_dwChecksum = s.m_dwReaderPasswordCrc;
    m_writer.m_bOn = s.m_bWriterPassword;
    m_writer.m_dwChecksum = s.m_dwWriterPasswordCrc;
    m_loginFields.m_pStore = pStore;
    m_loginUsers.m_pStore = pStore;
}

// Returns TRUE when at least one setting was changed in s. The comparison is with s as it is now,
// so s should not have changed since Load, or the pages' older values would be written over the
// newer ones.
BOOL CCourseSettingsDlg::Store(CCourseSettings& s) const
{
    // The pages as Load filled them from these settings: a value the author
    // left alone is not written back, not even in the form the page shows
    // it in (a screen mode the pages do not know, a colour other than black
    // or grey, a fixed size with other numbers stored beside it).
    CCourseSettingsDlg was;
    // The null store is enough because this dialog is not displayed and only its plain values are
    // compared.
    was.Load(s, nullptr);
    BOOL bChanged = FALSE;
    auto take = [&bChanged](auto& stored, const auto& now, const auto& before) {
        if (now == before)
            return;
        stored = now;
        bChanged = TRUE;
    };
    const CCourseMainPage& main = m_main;
    // For fixed modes the numbers are not compared. A course stored as mode 1 with 810 x 610 comes
    // back from the page as 800 x 600, and without a new choice of mode it keeps its 810 x 610.
    const BOOL bSizeTyped = main.m_nScreenMode >= SCREEN_NOT_LIMITED;
    if (main.m_nScreenMode != was.m_main.m_nScreenMode ||
        (bSizeTyped && (main.m_nWidth != was.m_main.m_nWidth || main.m_nHeight != was.m_main.m_nHeight))) {
        // Mode and size are written together, so a new mode does not end up beside the old
        // numbers.
        s.m_nScreenMode = static_cast<UINT>(main.m_nScreenMode);
        s.m_nWidth = main.m_nWidth;
        s.m_nHeight = main.m_nHeight;
        bChanged = TRUE;
    }
    take(s.m_strTitle, main.m_strTitle, was.m_main.m_strTitle);
    // A blue course, 0x00FF0000, loads as Black, so leaving Black chosen gives 0 on both sides and
    // the blue stays; choosing Grey replaces it.
    if (main.m_nBackground != was.m_main.m_nBackground) {
        // Any other colour a course came with stays while Black is not
        // chosen over it.
        if (main.m_nBackground == 1)
            s.m_crBackground = COURSE_GREY_BACKGROUND;
        else if (s.m_crBackground == COURSE_GREY_BACKGROUND)
            s.m_crBackground = 0;
        bChanged = TRUE;
    }
    take(s.m_bCompressPages, main.m_bCompress, was.m_main.m_bCompress);
    const CCourseTrackingPage& t = m_tracking;
    const CCourseTrackingPage& tWas = was.m_tracking;
    take(s.m_bTrack, t.m_bTrack, tWas.m_bTrack);
    take(s.m_bEncryptData, t.m_bEncrypt, tWas.m_bEncrypt);
    take(s.m_bIncludeKey, t.m_bKeyLines, tWas.m_bKeyLines);
    take(s.m_bExtendedInfo, t.m_bExtended, tWas.m_bExtended);
    take(s.m_strScoreDir, t.m_strScoreDir, tWas.m_strScoreDir);
    take(s.m_bSendEmail, t.m_bSendEmail, tWas.m_bSendEmail);
    take(s.m_strEmailRecipient, t.m_strEmail, tWas.m_strEmail);
    take(s.m_bSendFtp, t.m_bSendFtp, tWas.m_bSendFtp);
    take(s.m_strFtpAddress, t.m_strFtpAddress, tWas.m_strFtpAddress);
    take(s.m_strFtpUser, t.m_strFtpUser, tWas.m_strFtpUser);
    take(s.m_strFtpPassword, t.m_strFtpPassword, tWas.m_strFtpPassword);
    take(s.m_bFtpAllowPlain, t.m_bFtpAllowPlain, tWas.m_bFtpAllowPlain);
    // A password is its switch and its checksum together.
    if (m_reader.m_bOn != was.m_reader.m_bOn || m_reader.m_dwChecksum != was.m_reader.m_dwChecksum) {
        s.m_bReaderPassword = m_reader.m_bOn;
        s.m_dwReaderPasswordCrc = m_reader.m_dwChecksum;
        bChanged = TRUE;
    }
    // The checksum is compared as well, because replacing one password by another leaves the
    // switch at 1.
    if (m_writer.m_bOn != was.m_writer.m_bOn || m_writer.m_dwChecksum != was.m_writer.m_dwChecksum) {
        s.m_bWriterPassword = m_writer.m_bOn;
        s.m_dwWriterPasswordCrc = m_writer.m_dwChecksum;
        bChanged = TRUE;
    }
    // Changes on the login pages are not counted in this result.
    return bChanged;
}
