/*
 * Runs the small dialogs that pick, test, describe and time the slides of a series. Three of them
 * hold a reference to the opener's CSlideTracker and fill a list or tree from it on opening, so a
 * row or a stored item number stands for a series index and the series must outlive the dialog.
 * Removals and test moves act on that series at once, while the other dialogs only leave their
 * results in members or in the opener's variable. Group Properties checks its fields one after
 * another in OnOK and closes only when all of them pass.
 */
#include "media/SlideDialogs.h"

#include "foundation/ShownName.h"
#include "images/Image.h"
#include "media/SlideTracker.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Path.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/FileDialog.h"
#include "resources/ids/SlideDialogs.h"

#include <map>
#include <string>
#include <vector>

namespace {

// Whether a name begins with the text, ignoring case, as a list box's own
// prefix search finds a row; the names are whole, so two that share their
// first hundred characters stay apart.
BOOL HasNameStartingWith(const std::vector<CString>* pNames, const CString& strText)
{
    // The opener turns a duplicate check off by leaving its list pointer null.
    if (!pNames)
        return FALSE;
    // The typed text is the prefix: "Sun" matches an existing "Sunset", but "Sunset" does not
    // match an existing "Sun". An empty text would match the first name, so OnOK turns empty
    // fields away before it asks here.
    for (const CString& name : *pNames)
        if (name.GetLength() >= strText.GetLength() && name.Left(strText.GetLength()).CompareNoCase(strText) == 0)
            return TRUE;
    return FALSE;
}

} // namespace

// ---------------------------------------------------------------------------
// CSlideSelectDlg

CSlideSelectDlg::CSlideSelectDlg(CSlideTracker& series, CWnd* pParent)
    : CAppDialog(IDD_SLIDE_SELECT, pParent), m_series(series)
{
}

void CSlideSelectDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SLIDE_SELECT_LIST, m_list);
}

BOOL CSlideSelectDlg::OnInitDialog()
{
    // The base call runs the data exchange that binds m_list, so rows can be added only after it.
    CAppDialog::OnInitDialog();
    // Row i shows slide i, and OnRemove relies on that match.
    for (int i = 0; i < m_series.GetCount(); ++i)
        m_list.AddString(ShownName(m_series.GetSlide(i)->m_strFile));
    return TRUE;
}

void CSlideSelectDlg::OnSelectAll(BOOL bSelect)
{
    for (int i = 0; i < m_list.GetCount(); ++i)
        m_list.SetSel(i, bSelect);
}

void CSlideSelectDlg::OnRemove()
{
    const int nCount = m_list.GetSelCount();
    if (nCount <= 0)
        return;
    std::vector<int> rows(static_cast<size_t>(nCount));
    m_list.GetSelItems(nCount, rows.data());
    // The rows go from the last to the first: with rows 1 and 3 chosen, deleting row 1 first would
    // turn row 3 into row 2.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        m_list.DeleteString(static_cast<UINT>(*it));
    // The same row numbers serve as series indexes. List and series lose the same entries, so the
    // rows left still match their slides.
    m_series.RemoveSlides(rows);
}

BOOL CSlideSelectDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_SLIDE_SELECT_REMOVE: OnRemove(); return TRUE;
        case IDC_SLIDE_SELECT_ALL: OnSelectAll(TRUE); return TRUE;
        case IDC_SLIDE_SELECT_NONE: OnSelectAll(FALSE); return TRUE;
        default: break;
        }
    }
    return CAppDialog::OnCommand(wParam, lParam);
}

// ---------------------------------------------------------------------------
// CSlideTestDlg

CSlideTestDlg::CSlideTestDlg(CSlideTracker& series, CWnd* pParent)
    : CAppDialog(IDD_SLIDE_TEST, pParent), m_series(series)
{
}

void CSlideTestDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SLIDE_TEST_LIST, m_list);
}

BOOL CSlideTestDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    for (int i = 0; i < m_series.GetCount(); ++i)
        m_list.AddString(ShownName(m_series.GetSlide(i)->m_strFullName));
    SetDlgItemInt(IDC_SLIDE_TEST_VALUE, 0, TRUE);
    return TRUE;
}

BOOL CSlideTestDlg::NeedRow()
{
    const int nRow = m_list.GetCurSel();
    if (nRow < 0) {
        AfxMessageBox("No Selection");
        return FALSE;
    }
    // The list shows the names cut; the series holds them whole.
    const CSlide* pSlide = nRow < m_series.GetCount() ? m_series.GetSlide(nRow) : nullptr;
    // A row past the end of the series gives an empty name, which FindSlide refuses, so no slide
    // is jumped to.
    m_strSelected = pSlide != nullptr ? pSlide->m_strFullName : CString();
    return TRUE;
}

int CSlideTestDlg::ReadValue()
{
    // The value is read as signed, so a skip can go backwards. Text that is no number gives 0, as
    // no success flag is asked for.
    return static_cast<int>(GetDlgItemInt(IDC_SLIDE_TEST_VALUE, nullptr, TRUE));
}

BOOL CSlideTestDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) != BN_CLICKED)
        return CAppDialog::OnCommand(wParam, lParam);
    // The first four moves need a chosen row and do nothing more after "No Selection". The others
    // start from the current slide of the series.
    switch (LOWORD(wParam)) {
    case IDC_SLIDE_TEST_JUMP:
        if (NeedRow())
            m_series.JumpToSlide(m_strSelected, TRUE);
        return TRUE;
    case IDC_SLIDE_TEST_CALL:
        if (NeedRow())
            m_series.CallSlide(m_strSelected);
        return TRUE;
    case IDC_SLIDE_TEST_RETURN:
        if (NeedRow())
            m_series.ReturnFromCall(ReadValue());
        return TRUE;
    case IDC_SLIDE_TEST_POP_JUMP:
        if (NeedRow())
            m_series.PopAndJump(ReadValue(), m_strSelected);
        return TRUE;
    case IDC_SLIDE_TEST_NEXT: m_series.GoToNextInGroup(); return TRUE;
    case IDC_SLIDE_TEST_PREV: m_series.GoToPrevInGroup(); return TRUE;
    case IDC_SLIDE_TEST_SKIP: m_series.SkipSlides(ReadValue()); return TRUE;
    case IDC_SLIDE_TEST_FIRST: m_series.GoToFirstInGroup(); return TRUE;
    case IDC_SLIDE_TEST_LAST: m_series.GoToLastInGroup(); return TRUE;
    default: return CAppDialog::OnCommand(wParam, lParam);
    }
}

// ---------------------------------------------------------------------------
// CChooseSlideDlg

CChooseSlideDlg::CChooseSlideDlg(const CSlideTracker& series, CWnd* pParent)
    : CAppDialog(IDD_CHOOSE_SLIDE, pParent), m_series(series)
{
}

void CChooseSlideDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CHOOSE_SLIDE_TREE, m_tree);
}

BOOL CChooseSlideDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    // Each slide's item holds its place in the series, which holds the names
    // whole: the tree shows them cut. Items are found by the whole names, as
    // two groups may look alike when cut.
    std::map<std::string, HTREEITEM> groups;
    for (int i = 0; i < m_series.GetCount(); ++i) {
        const CSlide* pSlide = m_series.GetSlide(i);
        CString strGroup, strSlide;
        m_series.GetSlideNames(i, &strGroup, &strSlide);
        // A group name not met before gives a null handle here. As this is a reference, the handle
        // made below goes into the map and later slides of the group find it.
        HTREEITEM& hGroup = groups[strGroup.str()];
        // A group start makes a new item even when its name was met before; slides of that name
        // that follow go under the newer item.
        if (pSlide->m_bGroupStart || !hGroup)
            hGroup = m_tree.InsertItem(ShownName(strGroup));
        const HTREEITEM hSlide = m_tree.InsertItem(ShownName(strSlide), hGroup);
        // The index is stored plus one, because an item whose data was never set reads 0: slide 0
        // is stored as 1, and a group item stays at 0.
        m_tree.SetItemData(hSlide, static_cast<DWORD_PTR>(i + 1));
    }
    // Every group open, its slides in sight.
    for (HTREEITEM hGroup = m_tree.GetRootItem(); hGroup; hGroup = m_tree.GetNextSiblingItem(hGroup))
        m_tree.Expand(hGroup, TVE_EXPAND);
    m_tree.ExpandAll();
    return TRUE;
}

void CChooseSlideDlg::OnOK()
{
    const HTREEITEM hItem = m_tree.GetSelectedItem();
    // A stored 1 gives slide 0 again. A group item gives -1, the same as no selection, so both
    // bring the message and leave the dialog open.
    const int nSlide = hItem ? static_cast<int>(m_tree.GetItemData(hItem)) - 1 : -1;
    if (nSlide < 0 || nSlide >= m_series.GetCount()) {
        AfxMessageBox("You must select a slide name from one of the groups\n"
                      "or hit cancel to contiue without selecting a slide name.");
        return;
    }
    m_series.GetSlideNames(nSlide, &m_strGroup, &m_strSlide);
    EndDialog(IDOK);
}

// ---------------------------------------------------------------------------
// CSlideGroupPropsDlg

CSlideGroupPropsDlg::CSlideGroupPropsDlg(int nMode, CWnd* pParent)
    : CAppDialog(IDD_SLIDE_GROUP_PROPS, pParent), m_nMode(nMode)
{
}

void CSlideGroupPropsDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_GROUPPROPS_GROUP, m_strGroup);
    DDX_Text(pDX, IDC_GROUPPROPS_SLIDE, m_strSlide);
    DDX_Text(pDX, IDC_GROUPPROPS_FILE, m_strFile);
    DDX_Text(pDX, IDC_GROUPPROPS_TIME, m_nTime);
}

BOOL CSlideGroupPropsDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    if (m_nMode == NewSlide)
        SetWindowText("New Slide Properties");
    else if (m_nMode == ChangeSlide)
        SetWindowText("Change Slide Configuration");
    // The group can be typed only for a new group; in the other modes it stays as the opener set
    // it.
    if (CWnd* pGroup = GetDlgItem(IDC_GROUPPROPS_GROUP))
        pGroup->EnableWindow(m_nMode == NewGroup);
    UpdateOk();
    return TRUE;
}

void CSlideGroupPropsDlg::UpdateOk()
{
    // The texts come from the controls, since the members keep their old values until the next
    // UpdateData. Only emptiness is tested here, at each edit; OnOK does the deeper checks.
    CString strGroup, strSlide, strFile;
    GetDlgItemText(IDC_GROUPPROPS_GROUP, strGroup);
    GetDlgItemText(IDC_GROUPPROPS_SLIDE, strSlide);
    GetDlgItemText(IDC_GROUPPROPS_FILE, strFile);
    if (CWnd* pOk = GetDlgItem(IDOK))
        pOk->EnableWindow(!strGroup.IsEmpty() && !strSlide.IsEmpty() && !strFile.IsEmpty());
}

BOOL CSlideGroupPropsDlg::FileExists(const CString& strPath)
{
    if (strPath.IsEmpty())
        return FALSE;
    const std::string native = platform::NativePath(std::string(strPath));
    return platform::PathExists(native) && !platform::IsFolder(native);
}

void CSlideGroupPropsDlg::OnBrowse()
{
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, this);
    if (dlg.DoModal() != IDOK)
        return;
    // The typed texts must reach the members before the path is replaced, or UpdateData(FALSE)
    // would write old values over what the user typed.
    UpdateData(TRUE);
    m_strFile = dlg.GetPathName();
    UpdateData(FALSE);
    UpdateOk();
}

void CSlideGroupPropsDlg::OnOK()
{
    // A display time that cannot be read as a number fails the exchange, and the dialog stays
    // open.
    if (!UpdateData(TRUE))
        return;
    if (m_strGroup.IsEmpty()) {
        AfxMessageBox("Invalid group name.");
        return;
    }
    // This check does not look at the mode. For a slide of an existing group the opener must leave
    // m_pGroupNames null, or the group's own name would be refused.
    if (HasNameStartingWith(m_pGroupNames, m_strGroup)) {
        AfxMessageBox("No duplicate group names.\nPlease choose another group name.");
        return;
    }
    if (m_strSlide.IsEmpty()) {
        AfxMessageBox("Invalid slide name.");
        return;
    }
    // A changed slide may keep its name, which the list already holds, so that mode skips the
    // check.
    if (m_nMode != ChangeSlide && HasNameStartingWith(m_pSlideNames, m_strSlide)) {
        AfxMessageBox("No duplicate slide names.\nPlease choose another slide name.");
        return;
    }
    if (m_strFile.IsEmpty()) {
        AfxMessageBox("Invalid slide file name.");
        return;
    }
    if (!FileExists(m_strFile)) {
        AfxMessageBox("Invalid slide file name.\nPlease check path and file name.");
        return;
    }
    // A picture that cannot be shown (damaged, empty, of no kind the
    // program shows, too large) becomes no slide, as it goes on no page.
    const CImage::PlacingCheck check = CImage::CheckForPage(m_strFile, nullptr, nullptr);
    if (!check.Fits()) {
        AfxMessageBox(check.result == CImage::PlacingCheck::Result::Damaged
                          ? check.strText + "\nIt is not made a slide."
                          : CImage::NotPlacedText(m_strFile, check.why),
                      MB_OK | MB_ICONSTOP);
        return;
    }
    m_bAccepted = TRUE;
    EndDialog(IDOK);
}

BOOL CSlideGroupPropsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nId = LOWORD(wParam);
    const UINT nCode = HIWORD(wParam);
    if (nCode == BN_CLICKED && nId == IDC_GROUPPROPS_BROWSE) {
        OnBrowse();
        return TRUE;
    }
    // The time field is not watched, because the state of OK does not depend on it.
    if (nCode == EN_CHANGE &&
        (nId == IDC_GROUPPROPS_GROUP || nId == IDC_GROUPPROPS_SLIDE || nId == IDC_GROUPPROPS_FILE)) {
        UpdateOk();
        return TRUE;
    }
    return CAppDialog::OnCommand(wParam, lParam);
}

// ---------------------------------------------------------------------------
// CSlideTimeDlg

CSlideTimeDlg::CSlideTimeDlg(UINT& nTime, CWnd* pParent) : CAppDialog(IDD_SLIDE_TIME, pParent), m_nTime(nTime) {}

void CSlideTimeDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    // m_nTime refers to the opener's variable, so reading the field writes straight into it; that
    // variable must outlive the dialog.
    DDX_Text(pDX, IDC_SLIDE_TIME_VALUE, m_nTime);
}
