/*
 * Edits a page's name, its chapter name and the check boxes that go with them. The caller fills
 * the values and the flags that say which controls may be used; OnInitDialog moves the values into
 * the controls, then sets their states. Clicks on the chapter and make-first boxes reach handlers
 * that keep the chapter name box in step. OnOK reads the controls back and closes only when the
 * names pass.
 */
#include "store/ui/PageAttributesDlg.h"

#include "platform/core/Modal.h"
#include "store/RecordLimits.h"
#include "resources/ids/PageAttributesDlg.h"

CPageAttributesDlg::CPageAttributesDlg(CWnd* pParent) : CAppDialog(IDD_PAGE_ATTRIBUTES, pParent) {}

void CPageAttributesDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PAGE_HIDDEN, m_checkHidden);
    DDX_Control(pDX, IDC_PAGE_AUTO_NAME, m_checkAutoName);
    DDX_Control(pDX, IDC_PAGE_NAME, m_editPageName);
    DDX_Control(pDX, IDC_PAGE_MAKE_FIRST, m_checkMakeFirst);
    DDX_Control(pDX, IDC_PAGE_CHAPTER, m_checkChapter);
    DDX_Control(pDX, IDC_PAGE_CHAPTER_NAME, m_editChapterName);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
    // The boxes take every name the course's book can keep, typed or
    // pasted: a name is never cut here.
    DDX_Text(pDX, IDC_PAGE_NAME, m_strPageName);
    // DDV_MaxChars applies to the control the preceding DDX_Text handled, so the two lines must
    // stay together.
    DDV_MaxChars(pDX, m_strPageName, DC_MAX_STRING_LENGTH);
    DDX_Check(pDX, IDC_PAGE_CHAPTER, m_bChapterStart);
    DDX_Check(pDX, IDC_PAGE_HIDDEN, m_bHidden);
    DDX_Text(pDX, IDC_PAGE_CHAPTER_NAME, m_strChapterName);
    DDV_MaxChars(pDX, m_strChapterName, DC_MAX_STRING_LENGTH);
    DDX_Check(pDX, IDC_PAGE_AUTO_NAME, m_bAutoName);
    DDX_Check(pDX, IDC_PAGE_MAKE_FIRST, m_bMakeFirst);
}

BOOL CPageAttributesDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog(); // puts the values into the controls
    if (m_bNewPage == 1)
        SetWindowText("New Page Attributes");
    m_btnCancel.EnableWindow(m_bAllowCancel);
    m_checkMakeFirst.EnableWindow(m_bMakeFirstEnabled);
    m_checkChapter.EnableWindow(!m_bChapterStartForced && m_bChapterBoxEnabled);
    // Replaces the value the base call has just put into the box: either flag checks it, whatever
    // the caller left in m_bChapterStart.
    m_bChapterStart = (m_bChapterStartForced || m_bChapterStartInitially) ? TRUE : FALSE;
    m_checkChapter.SetCheck(m_bChapterStart ? BST_CHECKED : BST_UNCHECKED);
    m_editChapterName.EnableWindow(m_bChapterNameEditable);
    m_editPageName.EnableWindow(m_bPageNameEditable);
    m_checkAutoName.EnableWindow(m_bPageNameEditable);
    return TRUE;
}

BOOL CPageAttributesDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_PAGE_CHAPTER:
            OnChapter();
            return TRUE;
        case IDC_PAGE_MAKE_FIRST:
            OnMakeFirstInChapter();
            return TRUE;
        default:
            break;
        }
    }
    return CAppDialog::OnCommand(wParam, lParam);
}

void CPageAttributesDlg::OnChapter()
{
    BOOL bChecked = m_checkChapter.GetCheck() == BST_CHECKED;
    // When the page may be made first and its chapter start is forced, the box counts as
    // unchecked, so the chapter name stays locked.
    if (m_bMakeFirstEnabled == 1 && m_bChapterStartForced == 1)
        bChecked = FALSE;
    if (bChecked) {
        m_editChapterName.EnableWindow(TRUE);
    } else {
        m_editChapterName.EnableWindow(FALSE);
        // Locking the box drops typed text and shows the name from the last data transfer again.
        m_editChapterName.SetWindowText(m_strChapterName);
    }
}

void CPageAttributesDlg::OnMakeFirstInChapter()
{
    if (m_checkMakeFirst.GetCheck() == BST_CHECKED)
        m_checkChapter.SetCheck(BST_CHECKED);
    // SetCheck sends no click notification, so the chapter name box has to be updated by hand.
    OnChapter();
}

void CPageAttributesDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // Only the first problem found is shown. The chapter name is required even when the chapter
    // box is unchecked.
    const char* pszProblem = nullptr;
    if (m_strChapterName.IsEmpty())
        pszProblem = "Invalid Chapter Name";
    else if (m_strPageName.IsEmpty())
        pszProblem = "Invalid Page Name";
    else if (m_strChapterName.Find('\\') >= 0 || m_strPageName.Find('\\') >= 0)
        pszProblem = "Names can not use the '\\' character.";
    if (pszProblem) {
        AfxMessageBox(pszProblem, MB_OK | MB_ICONSTOP);
        return;
    }
    EndDialog(IDOK);
}
