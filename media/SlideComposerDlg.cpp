/*
 * Edits a slide series held by the embedded series window, through a list of groups and a list of
 * slides. The series is one flat run of slides in which some are marked as group starts, so a
 * slide's index is its group's start plus its row. Each list box is paired with a vector of full
 * names, and the two must change together. A command changes the series and the rows, then the
 * control states are refreshed; a slide shown by the series window comes back as a message that
 * moves the selections.
 */
#include "media/SlideComposerDlg.h"

#include "foundation/ShownName.h"
#include "media/SlideDialogs.h"
#include "platform/ui/DataExchange.h"
#include "resources/ids/SlideDialogs.h"

#include <vector>

namespace {

// In the delete questions only Yes goes on; in the placement questions No keeps the new item after
// the selected row and Cancel drops it.
constexpr UINT kQuestion = MB_YESNOCANCEL | MB_ICONQUESTION;

void Enable(CWnd* pDlg, int nId, BOOL bEnable)
{
    if (CWnd* pItem = pDlg->GetDlgItem(nId))
        pItem->EnableWindow(bEnable);
}

// Takes a list box selection as it comes: -1 for no selection, like a row past the end, gives an
// empty name.
CString NameAt(const std::vector<CString>& names, int nRow)
{
    return nRow >= 0 && nRow < static_cast<int>(names.size()) ? names[static_cast<size_t>(nRow)] : CString();
}

} // namespace

CSlideComposerDlg::CSlideComposerDlg(CWnd* pParent) : CAppDialog(IDD_SLIDE_COMPOSER, pParent), m_wndSeries(0) {}

CSlideComposerDlg::~CSlideComposerDlg() = default;

void CSlideComposerDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_COMPOSER_GROUPS, m_listGroups);
    DDX_Control(pDX, IDC_COMPOSER_SLIDES, m_listSlides);
    DDX_Control(pDX, IDC_COMPOSER_HOTSPOTS, m_listHotspots);
}

BOOL CSlideComposerDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    // The series window takes the place of its placeholder.
    CRect rc;
    if (CWnd* pPlaceholder = GetDlgItem(IDC_COMPOSER_SLIDE_WINDOW)) {
        pPlaceholder->GetWindowRect(&rc);
        ScreenToClient(&rc);
        // The series window takes over the placeholder's control id, so the placeholder must go
        // first or two children would share it.
        pPlaceholder->DestroyWindow();
    }
    const BOOL bCreated =
        m_wndSeries.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rc, this, IDC_COMPOSER_SLIDE_WINDOW);
    if (bCreated) {
        m_wndSeries.ShowButtons(FALSE);
        m_wndSeries.SetMode(0);
        m_wndSeries.m_onShowChanged = [this] { UpdateControls(); };
    } else {
        CString strMessage;
        strMessage.Format("Failed to create the slide window. rc = %d", 0);
        AfxMessageBox(strMessage);
    }
    UpdateControls();
    return TRUE;
}

// Gives the series index of the first slide of the group at nRow, or of the selected group for -1.
// The row's full name is looked up in the series, so rows and m_groupNames must agree. No
// selection, or a row past the end, gives -1.
int CSlideComposerDlg::GetGroupStartIndex(int nRow) const
{
    if (nRow == -1)
        nRow = m_listGroups.GetCurSel();
    if (nRow < 0 || nRow >= m_listGroups.GetCount())
        return -1;
    return m_wndSeries.Series().FindGroupStart(NameAt(m_groupNames, nRow));
}

CString CSlideComposerDlg::SelectedGroupName() const
{
    return NameAt(m_groupNames, m_listGroups.GetCurSel());
}

// A row outside 0 to the current count means at the end. The place is worked out once, from the
// vector, and used for both, so name and row keep the same number. InsertString does not sort,
// whatever the list box's style, which preserves that pairing.
void CSlideComposerDlg::InsertGroupRow(int nRow, const CString& strName)
{
    nRow = nRow < 0 || nRow > static_cast<int>(m_groupNames.size()) ? static_cast<int>(m_groupNames.size()) : nRow;
    m_groupNames.insert(m_groupNames.begin() + nRow, strName);
    m_listGroups.InsertString(nRow, ShownName(strName));
}

void CSlideComposerDlg::DeleteGroupRow(int nRow)
{
    if (nRow < 0 || nRow >= static_cast<int>(m_groupNames.size()))
        return;
    m_groupNames.erase(m_groupNames.begin() + nRow);
    m_listGroups.DeleteString(static_cast<UINT>(nRow));
}

void CSlideComposerDlg::InsertSlideRow(int nRow, const CString& strName)
{
    nRow = nRow < 0 || nRow > static_cast<int>(m_slideNames.size()) ? static_cast<int>(m_slideNames.size()) : nRow;
    m_slideNames.insert(m_slideNames.begin() + nRow, strName);
    m_listSlides.InsertString(nRow, ShownName(strName));
}

void CSlideComposerDlg::DeleteSlideRow(int nRow)
{
    if (nRow < 0 || nRow >= static_cast<int>(m_slideNames.size()))
        return;
    m_slideNames.erase(m_slideNames.begin() + nRow);
    m_listSlides.DeleteString(static_cast<UINT>(nRow));
}

// The old names are cleared before the argument is read, so it must not be m_slideNames itself;
// callers pass a separate vector.
void CSlideComposerDlg::SetSlideRows(const std::vector<CString>& names)
{
    m_slideNames.clear();
    m_listSlides.ResetContent();
    for (const CString& name : names)
        InsertSlideRow(-1, name);
}

// Rebuilds the groups from the series, with a row for a slide that is marked as group start and
// whose names can be read. The slide list is left empty.
void CSlideComposerDlg::ShowSeriesGroups()
{
    m_groupNames.clear();
    m_listGroups.ResetContent();
    SetSlideRows({});
    const CSlideTracker& series = m_wndSeries.Series();
    for (int i = 0; i < series.GetCount(); ++i) {
        CString strGroup;
        if (series.GetSlide(i)->m_bGroupStart && series.GetSlideNames(i, &strGroup, nullptr))
            InsertGroupRow(-1, strGroup);
    }
}

// Stop is enabled only while a show runs, the others only while none does. The commands that work
// on a slide also need a selected row; the remove commands just need a non-empty list, so their
// handlers check the selection themselves.
void CSlideComposerDlg::UpdateControls()
{
    const BOOL bIdle = !m_wndSeries.IsShowRunning();
    const BOOL bSlideRow = m_listSlides.GetCurSel() >= 0;
    for (int nId : {IDC_COMPOSER_ADD_SLIDE, IDC_COMPOSER_CONFIGURE, IDC_COMPOSER_MARKERS, IDC_COMPOSER_HOTSPOT_BUTTON})
        Enable(this, nId, bIdle && bSlideRow);
    Enable(this, IDC_COMPOSER_ADD_GROUP, bIdle);
    Enable(this, IDC_COMPOSER_RUN, bIdle);
    Enable(this, IDC_COMPOSER_REMOVE_GROUP, bIdle && m_listGroups.GetCount() > 0);
    Enable(this, IDC_COMPOSER_REMOVE_SLIDE, bIdle && m_listSlides.GetCount() > 0);
    Enable(this, IDC_COMPOSER_STOP, !bIdle);
}

void CSlideComposerDlg::OnAddGroup()
{
    CSlideGroupPropsDlg dlg(CSlideGroupPropsDlg::NewGroup, this);
    dlg.m_pGroupNames = &m_groupNames;
    if (dlg.DoModal() != IDOK)
        return;
    int g = m_listGroups.GetCurSel();
    // The new group goes in where the group after the selected one starts: with groups starting at
    // 0 and 3 and the first selected, nIndex is 3. When the last group is selected there is no
    // such row and nIndex is -1.
    int nIndex = GetGroupStartIndex(g + 1);
    if (g == 0) {
        const int nAnswer = AfxMessageBox("Make item the first group?", kQuestion);
        if (nAnswer == IDCANCEL)
            return;
        if (nAnswer == IDYES)
            nIndex = 0;
    }
    m_wndSeries.Series().AddSlide(nIndex, dlg.m_strFile, dlg.m_strSlide, dlg.m_strGroup,
                                  static_cast<int>(dlg.m_nTime), TRUE);
    // A group put at the front takes row 0: g becomes -1, so g + 1 below is 0.
    if (nIndex == 0)
        g = -1;
    InsertGroupRow(g + 1, dlg.m_strGroup);
    m_listGroups.SetCurSel(g + 1);
    SetSlideRows({dlg.m_strSlide});
    m_listSlides.SetCurSel(0);
    BuildHotSpotList();
}

void CSlideComposerDlg::OnAddSlide()
{
    CSlideGroupPropsDlg dlg(CSlideGroupPropsDlg::NewSlide, this);
    dlg.m_strGroup = SelectedGroupName();
    dlg.m_pSlideNames = &m_slideNames;
    if (dlg.DoModal() != IDOK)
        return;
    const int nStart = GetGroupStartIndex(-1);
    const int s = m_listSlides.GetCurSel();
    if (nStart < 0 || s < 0)
        return;
    int nPosition = s + 1;
    CString strGroup;
    if (s == 0) {
        const int nAnswer = AfxMessageBox("Make item the first slide in group?", kQuestion);
        if (nAnswer == IDCANCEL)
            return;
        if (nAnswer == IDYES) {
            nPosition = 0;
            // The new first slide takes over the group's name, read from the old first slide
            // before that one loses its mark as group start.
            m_wndSeries.Series().GetSlideInfo(nStart, nullptr, &strGroup, nullptr, nullptr);
            m_wndSeries.Series().MakeNotGroupStart(nStart);
        }
    }
    // With a group starting at 4 and row 2 selected, nPosition is 3 and the slide goes in at 7.
    m_wndSeries.Series().AddSlide(nStart + nPosition, dlg.m_strFile, dlg.m_strSlide, strGroup,
                                  static_cast<int>(dlg.m_nTime), TRUE);
    InsertSlideRow(nPosition, dlg.m_strSlide);
    m_listSlides.SetCurSel(nPosition);
    BuildHotSpotList();
}

void CSlideComposerDlg::OnConfigureSlide()
{
    const int nStart = GetGroupStartIndex(-1);
    const int s = m_listSlides.GetCurSel();
    if (nStart < 0 || s < 0)
        return;
    CSlideTracker& series = m_wndSeries.Series();
    CSlideGroupPropsDlg dlg(CSlideGroupPropsDlg::ChangeSlide, this);
    dlg.m_strGroup = SelectedGroupName();
    dlg.m_pSlideNames = &m_slideNames;
    int nTime = 0;
    series.GetSlideInfo(nStart + s, &dlg.m_strFile, nullptr, &dlg.m_strSlide, &nTime);
    dlg.m_nTime = static_cast<UINT>(nTime);
    if (dlg.DoModal() != IDOK)
        return;
    const int nNewTime = static_cast<int>(dlg.m_nTime);
    series.SetSlideInfo(nStart + s, dlg.m_strFile, dlg.m_strSlide, dlg.m_strGroup, &nNewTime);
    // The row is replaced by deleting and inserting it, which loses the selection, so it is set
    // again.
    DeleteSlideRow(s);
    InsertSlideRow(s, dlg.m_strSlide);
    m_listSlides.SetCurSel(s);
    m_wndSeries.CWnd::Invalidate();
}

void CSlideComposerDlg::OnSlideTime()
{
    const int nStart = GetGroupStartIndex(-1);
    const int s = m_listSlides.GetCurSel();
    if (nStart < 0 || s < 0)
        return;
    UINT nTime = static_cast<UINT>(m_wndSeries.Series().GetSlideTime(nStart + s));
    CSlideTimeDlg dlg(nTime, this);
    if (dlg.DoModal() == IDOK)
        m_wndSeries.Series().SetSlideTime(nStart + s, static_cast<int>(nTime));
}

void CSlideComposerDlg::OnRemoveGroup()
{
    if (AfxMessageBox("Are you sure you want to delete this group?", kQuestion) != IDYES)
        return;
    const int g = m_listGroups.GetCurSel();
    // Looked up while the row is still there: once DeleteGroupRow has run, the name that leads to
    // the start index is gone.
    const int nStart = GetGroupStartIndex(-1);
    // Without a selected group there is nothing to remove.
    if (g < 0 || nStart < 0)
        return;
    DeleteGroupRow(g);
    // A copy, because SetSlideRows clears m_slideNames before it reads the names it is given.
    std::vector<CString> rows = m_slideNames;
    m_wndSeries.Series().RemoveGroup(&rows, nStart);
    SetSlideRows(rows);
    m_listGroups.SetCurSel(g - 1);
    // Setting a selection from code sends no LBN_SELCHANGE, so the handler is called directly.
    OnGroupSelChange();
}

void CSlideComposerDlg::OnRemoveSlide()
{
    if (AfxMessageBox("Are you sure you want to delete the slide?", kQuestion) != IDYES)
        return;
    const int nStart = GetGroupStartIndex(-1);
    const int s = m_listSlides.GetCurSel();
    // Counted before the row goes: 1 means the group loses its only slide, and then the group's
    // row goes as well.
    const int n = m_listSlides.GetCount();
    // Without a selected slide the index would name a slide of another
    // group.
    if (nStart < 0 || s < 0)
        return;
    DeleteSlideRow(s);
    if (n == 1)
        DeleteGroupRow(m_listGroups.GetCurSel());
    m_wndSeries.Series().RemoveSlide(nStart + s);
    m_listSlides.SetCurSel(s - 1);
    OnSlideSelChange();
}

void CSlideComposerDlg::OnTestChoose()
{
    CString strGroup, strSlide;
    if (m_wndSeries.ChooseSlide(strGroup, strSlide) == IDOK)
        AfxMessageBox(strGroup + "\n" + strSlide);
}

void CSlideComposerDlg::OnGroupSelChange()
{
    if (m_listGroups.GetCount() == 0) {
        m_listSlides.SetCurSel(-1);
        return;
    }
    std::vector<CString> rows;
    m_wndSeries.Series().FillSlideList(rows, GetGroupStartIndex(-1));
    SetSlideRows(rows);
    m_listSlides.SetCurSel(0);
    OnSlideSelChange();
}

void CSlideComposerDlg::OnSlideSelChange()
{
    const int s = m_listSlides.GetCurSel();
    if (m_listSlides.GetCount() == 0 || s < 0) {
        m_listSlides.SetCurSel(-1);
        return;
    }
    m_wndSeries.Series().GoToSlide(GetGroupStartIndex(-1) + s);
    BuildHotSpotList();
}

LRESULT CSlideComposerDlg::OnSlideShown(int nIndex)
{
    const CString strGroup = m_wndSeries.Series().GetGroupOfSlide(nIndex);
    // The row of that group by its whole name: a row's text is cut, and two
    // names may share their first hundred characters.
    int nRow = -1;
    for (int r = 0; !strGroup.IsEmpty() && r < static_cast<int>(m_groupNames.size()) && nRow < 0; ++r)
        if (m_groupNames[static_cast<size_t>(r)] == strGroup)
            nRow = r;
    m_listGroups.SetCurSel(nRow);
    // With no row found, -1 asks for the selected group, but the selection was just cleared, so
    // nStart is -1 too and the slide list ends up with no selection.
    const int nStart = GetGroupStartIndex(nRow);
    m_listSlides.SetCurSel(nRow >= 0 && nStart >= 0 ? nIndex - nStart : -1);
    UpdateControls();
    return 1;
}

void CSlideComposerDlg::BuildHotSpotList()
{
    // The slide's hot spots are not listed yet; the list stays as it is.
    m_wndSeries.Series().GetCurrentSlide();
}

LRESULT CSlideComposerDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SLIDE_SHOWN)
        return OnSlideShown(static_cast<int>(wParam));
    return CAppDialog::WindowProc(message, wParam, lParam);
}

BOOL CSlideComposerDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nId = LOWORD(wParam);
    const UINT nCode = HIWORD(wParam);
    BOOL bHandled = TRUE;
    // Notification codes are numbered per control class, so a list box code counts only together
    // with the id of a list.
    if (nCode == LBN_SELCHANGE && nId == IDC_COMPOSER_GROUPS)
        OnGroupSelChange();
    else if (nCode == LBN_SELCHANGE && nId == IDC_COMPOSER_SLIDES)
        OnSlideSelChange();
    else if (nCode == LBN_DBLCLK && nId == IDC_COMPOSER_SLIDES)
        OnSlideTime();
    else if (nCode != BN_CLICKED)
        bHandled = FALSE;
    else {
        switch (nId) {
        case IDC_COMPOSER_ADD_GROUP: OnAddGroup(); break;
        case IDC_COMPOSER_REMOVE_GROUP: OnRemoveGroup(); break;
        case IDC_COMPOSER_ADD_SLIDE: OnAddSlide(); break;
        case IDC_COMPOSER_REMOVE_SLIDE: OnRemoveSlide(); break;
        case IDC_COMPOSER_CONFIGURE: OnConfigureSlide(); break;
        case IDC_COMPOSER_RUN: m_wndSeries.StartShow(); break;
        case IDC_COMPOSER_STOP: m_wndSeries.StopShow(); break;
        case IDC_COMPOSER_MARKERS:
        case IDC_COMPOSER_HOTSPOT_BUTTON: AfxMessageBox("Yet to Implement", MB_ICONSTOP); break;
        case IDC_COMPOSER_TEST_CHOOSE: OnTestChoose(); break;
        case IDC_COMPOSER_ACTION: m_wndSeries.SendMessage(WM_COMMAND, 9, 0); break;
        default: bHandled = FALSE; break;
        }
    }
    // What is not handled here, such as OK and Cancel, goes to the base class.
    if (!bHandled)
        return CAppDialog::OnCommand(wParam, lParam);
    // The handlers change rows and selections, on which the button states depend; they are set
    // again only while the dialog still has a window.
    if (GetSafeHwnd())
        UpdateControls();
    return TRUE;
}
