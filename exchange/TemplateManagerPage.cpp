/*
 * Runs the dialog in which the author picks, adds and deletes templates and their groups, and the
 * small dialog that asks for a new group. Opening the page gathers the folders of the root, and a
 * timer then loads one group per tick into m_collection and the list box. Each list row carries
 * its group's collection index as item data, and each preview item its template's index, so
 * selections are resolved through these and not by position. Templates are read when a group is
 * shown. OnOK leaves the group name and the chosen file in members before closing.
 */
#include "exchange/TemplateManagerPage.h"

#include "exchange/TemplateGroupFile.h"
#include "exchange/TemplateLibrary.h"
#include "foundation/ShownName.h"
#include "foundation/ui/AppHelp.h"
#include "platform/core/FileFind.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Path.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/WinApp.h"
#include "resources/ids/SlideDialogs.h"

#include <string>

namespace {

constexpr UINT_PTR kScanTimer = 1;

BOOL FileExists(const CString& strPath)
{
    // The empty test comes first because InsideRoot answers a refused name with an empty path.
    return !strPath.IsEmpty() && platform::PathExists(platform::NativePath(std::string(strPath)));
}

} // namespace

// ---------------------------------------------------------------------------
// CAddGroupDlg

CAddGroupDlg::CAddGroupDlg(CWnd* pParent) : CAppDialog(IDD_ADD_GROUP, pParent) {}

void CAddGroupDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ADDGROUP_NAME, m_strName);
    DDX_Text(pDX, IDC_ADDGROUP_FOLDER, m_strFolder);
    DDX_Text(pDX, IDC_ADDGROUP_DESCRIPTION, m_strDescription);
}

BOOL CAddGroupDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    m_bFolderFollowsName = TRUE;
    // The main group's name and folder are fixed, so both fields are locked and just the
    // description stays open. The direct call of OnNameChanged copies "Main" into the folder
    // field, where HasMainGroup will look for it, and enables OK.
    if (m_bMainGroup) {
        SetDlgItemText(IDC_ADDGROUP_NAME, "Main");
        GetDlgItem(IDC_ADDGROUP_NAME)->EnableWindow(FALSE);
        GetDlgItem(IDC_ADDGROUP_FOLDER)->EnableWindow(FALSE);
        OnNameChanged();
    }
    return TRUE;
}

void CAddGroupDlg::OnNameChanged()
{
    if (!m_bFolderFollowsName)
        return;
    CString strName;
    GetDlgItemText(IDC_ADDGROUP_NAME, strName);
    SetDlgItemText(IDC_ADDGROUP_FOLDER, strName);
    // Setting the folder counts as a change of it: the folder still follows.
    m_bFolderFollowsName = TRUE;
    if (CWnd* pOk = GetDlgItem(IDOK))
        pOk->EnableWindow(!strName.IsEmpty());
}

BOOL CAddGroupDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == EN_CHANGE && LOWORD(wParam) == IDC_ADDGROUP_NAME) {
        OnNameChanged();
        return TRUE;
    }
    if (HIWORD(wParam) == EN_CHANGE && LOWORD(wParam) == IDC_ADDGROUP_FOLDER) {
        // Typing in the folder field ends the copying from the name. OnNameChanged also lands here
        // through its own write and therefore sets the flag again.
        m_bFolderFollowsName = FALSE;
        return TRUE;
    }
    return CAppDialog::OnCommand(wParam, lParam);
}

// ---------------------------------------------------------------------------
// CTemplateManagerPage

CTemplateManagerPage::CTemplateManagerPage(CWnd* pParent) : CAppDialog(IDD_TEMPLATE_MANAGER, pParent) {}

CTemplateManagerPage::~CTemplateManagerPage() = default;

void CTemplateManagerPage::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TEMPLATE_GROUPS, m_listGroups);
}

BOOL CTemplateManagerPage::OnInitDialog()
{
    // The base setup runs once, and the handle test below does the same for the preview window.
    // The rest starts afresh whenever this method is called.
    if (!m_bInitialised)
        CAppDialog::OnInitDialog();
    // The preview list takes the place of its placeholder.
    if (!m_preview.GetSafeHwnd()) {
        CRect rc;
        if (CWnd* pPlaceholder = GetDlgItem(IDC_TEMPLATE_PREVIEW)) {
            // The position is read and turned into client coordinates before the placeholder is
            // destroyed, since the new list takes over both its place and its ID.
            pPlaceholder->GetWindowRect(&rc);
            ScreenToClient(&rc);
            pPlaceholder->DestroyWindow();
        }
        m_preview.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, rc, this, IDC_TEMPLATE_PREVIEW);
        m_preview.SetDoubleClickCommand(IDOK);
    }
    if (!m_bCancelAllowed)
        if (CWnd* pCancel = GetDlgItem(IDCANCEL))
            pCancel->EnableWindow(FALSE);
    m_strRoot = CTemplateLibrary::NormalizeRoot(m_strRoot);
    if (!CTemplateLibrary::HasMainGroup(m_strRoot)) {
        AfxMessageBox("You must first create a template group.", MB_OK | MB_ICONINFORMATION);
        CString strMade;
        CTemplateLibrary::MakeTemplateFolder(m_strRoot, strMade);
        OnNewGroup(TRUE);
    }
    // OnNewGroup may already have added its group to the list, so everything is emptied here and
    // the scan finds that group again on disk.
    m_preview.DeleteAllItems();
    m_listGroups.ResetContent();
    // m_strGroupName is left alone here, so that the scan can select the group it names once it is
    // loaded.
    m_strChosenFile.Empty();
    m_collection.SetRoot(m_strRoot);
    StartScan();
    // The command is posted, not called, so this method returns before the modal dialog opens. Its
    // high word is 0, which is BN_CLICKED, so OnCommand treats it as a press of the button.
    if (m_bOpenForNewGroup)
        PostMessage(WM_COMMAND, IDC_TEMPLATE_NEW_GROUP, 0);
    m_bInitialised = TRUE;
    UpdateDeleteButton();
    return TRUE;
}

void CTemplateManagerPage::StartScan()
{
    // A scan still running is ended first, so its timer cannot go on with the new folder list.
    StopScan();
    m_scanFolders.clear();
    m_nScanNext = 0;
    CFileFind ff;
    BOOL bMore = ff.FindFile(CTemplateGroupFile::JoinPath(m_strRoot, "*"));
    while (bMore) {
        bMore = ff.FindNextFile();
        if (ff.IsDirectory() && !ff.IsDots())
            m_scanFolders.push_back(ff.GetFileName());
    }
    ff.Close();
    // Without folders no timer is started, and m_bScanning stays FALSE from StopScan.
    if (m_scanFolders.empty())
        return;
    m_bScanning = TRUE;
    // One folder is loaded per tick of 50 ms, so 20 folders take at least about a second, during
    // which the dialog can be used.
    m_nTimer = SetTimer(kScanTimer, 50, nullptr);
}

void CTemplateManagerPage::StopScan()
{
    if (m_nTimer && GetSafeHwnd())
        KillTimer(kScanTimer);
    m_nTimer = 0;
    m_bScanning = FALSE;
}

void CTemplateManagerPage::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kScanTimer) {
        CAppDialog::OnTimer(nIDEvent);
        return;
    }
    // A tick that arrives while ScanStep is still at work is dropped. No folder is lost, as the
    // next tick goes on from m_nScanNext.
    if (m_nTimerDepth > 0)
        return;
    ++m_nTimerDepth;
    ScanStep();
    --m_nTimerDepth;
}

void CTemplateManagerPage::ScanStep()
{
    // The index moves on before the group is loaded, so a folder that fails is passed over and not
    // tried again. With three folders the third tick loads index 2, raises m_nScanNext to 3 and
    // stops the timer in the same step.
    if (m_nScanNext < m_scanFolders.size())
        AddGroupOfFolder(m_scanFolders[m_nScanNext++]);
    if (m_nScanNext >= m_scanFolders.size())
        StopScan();
}

void CTemplateManagerPage::OnDestroy()
{
    // The timer is stopped while the window handle is still there for KillTimer.
    StopScan();
    CAppDialog::OnDestroy();
}

void CTemplateManagerPage::AddGroupOfFolder(const CString& strFolder)
{
    CTemplateGroupFile group;
    if (!group.Load(m_strRoot, strFolder, TRUE))
        return;
    // The three template lists stay null for now; ShowTemplates fills them in when the group is
    // selected.
    const int nIndex = m_collection.AddGroup(group.GetGroupName(), group.GetDescription(), strFolder, nullptr,
                                             nullptr, nullptr);
    if (nIndex < 0)
        return;
    const int nRow = m_listGroups.AddString(ShownName(group.GetGroupName()));
    m_listGroups.SetItemData(nRow, static_cast<DWORD_PTR>(nIndex));
    // A group name remembered from before is selected as soon as its folder has been loaded.
    // OnGroupSelChange empties that name, so a later tick does not undo a choice the author has
    // made meanwhile.
    if (!m_strGroupName.IsEmpty() && group.GetGroupName() == m_strGroupName) {
        m_listGroups.SetCurSel(nRow);
        UpdateDeleteButton();
        ShowTemplates();
    }
}

int CTemplateManagerPage::SelectedGroupIndex() const
{
    const int nRow = m_listGroups.GetCurSel();
    return nRow < 0 ? -1 : static_cast<int>(m_listGroups.GetItemData(nRow));
}

void CTemplateManagerPage::UpdateDeleteButton()
{
    if (CWnd* pDelete = GetDlgItem(IDC_TEMPLATE_DELETE_GROUP))
        pDelete->EnableWindow(m_listGroups.GetCurSel() >= 0);
}

void CTemplateManagerPage::ShowTemplates()
{
    m_preview.DeleteAllItems();
    m_preview.SetPictureSize(165, 124, 32, 32);
    const int nGroup = SelectedGroupIndex();
    if (nGroup < 0)
        return;
    const CString strFolder = m_collection.GetGroupFolder(nGroup);
    CTemplateGroupFile group;
    // This is the full load with the templates, unlike the one in AddGroupOfFolder, which asks for
    // the group file alone.
    if (!group.Load(m_strRoot, strFolder, FALSE))
        return;
    // The group is replaced under the same index, the one its list row holds.
    m_collection.ReplaceGroup(nGroup, group.GetGroupName(), group.GetDescription(), strFolder,
                              &group.GetTemplateNames(), &group.GetThumbnails(), &group.GetFileNames());
    // Names from the cache file stay inside the group folder: a template
    // or thumbnail named outside it is not shown.
    const CString strGroupPath = CTemplateLibrary::InsideRoot(m_strRoot, strFolder);
    for (int i = 0; i < m_collection.GetTemplateCount(nGroup); ++i) {
        const CString strFile = CTemplateLibrary::InsideRoot(strGroupPath, m_collection.GetTemplateFile(nGroup, i));
        // This also drops a refused name, whose path is empty. A refused thumbnail just leaves an
        // empty picture path, and the template is still listed.
        if (!FileExists(strFile))
            continue;
        const CString strThumbnail =
            CTemplateLibrary::InsideRoot(strGroupPath, m_collection.GetTemplateThumbnail(nGroup, i));
        // The template index goes along with the item because skipped files shift the positions:
        // if file 1 of 0, 1 and 2 is missing, items 0 and 1 carry 0 and 2.
        m_preview.AddItem(strThumbnail, m_collection.GetTemplateName(nGroup, i), i);
    }
}

void CTemplateManagerPage::OnGroupSelChange()
{
    UpdateDeleteButton();
    ShowTemplates();
    m_strGroupName.Empty();
}

BOOL CTemplateManagerPage::OnNewGroup(BOOL bMainGroup)
{
    CAddGroupDlg dlg(this);
    dlg.m_bMainGroup = bMainGroup;
    if (dlg.DoModal() != IDOK)
        return FALSE;
    // A folder typed by the author stays inside the root.
    if (CTemplateLibrary::InsideRoot(m_strRoot, dlg.m_strFolder).IsEmpty()) {
        AfxMessageBox(CTemplateLibrary::RefusedMessage(dlg.m_strFolder), MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    const int nIndex =
        m_collection.AddGroup(dlg.m_strName, dlg.m_strDescription, dlg.m_strFolder, nullptr, nullptr, nullptr);
    if (nIndex < 0)
        return FALSE;
    const int nRow = m_listGroups.AddString(ShownName(dlg.m_strName));
    m_listGroups.SetItemData(nRow, static_cast<DWORD_PTR>(nIndex));
    m_listGroups.SetCurSel(nRow);
    CString strMessage;
    if (!CTemplateLibrary::CreateGroup(m_strRoot, dlg.m_strName, dlg.m_strFolder, dlg.m_strDescription, strMessage)) {
        AfxMessageBox(strMessage, MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    UpdateDeleteButton();
    ShowTemplates();
    // A page opened just to make a group closes itself after success. The command is posted so
    // that this method returns first.
    if (m_bOpenForNewGroup)
        PostMessage(WM_COMMAND, IDCANCEL, 0);
    return TRUE;
}

void CTemplateManagerPage::OnDeleteGroup()
{
    const int nRow = m_listGroups.GetCurSel();
    if (nRow < 0)
        return;
    // The list shows the name cut; the collection holds it whole.
    const LPCTSTR pszName = m_collection.GetGroupName(static_cast<int>(m_listGroups.GetItemData(nRow)));
    // The name is copied because it is needed after RemoveGroup, when a pointer into the
    // collection can no longer be relied on.
    const CString strName = pszName ? pszName : "";
    CString strQuestion;
    strQuestion.Format("Delete group '%s'? Are you sure?", strName.GetString());
    if (AfxMessageBox(strQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const int nIndex = static_cast<int>(m_listGroups.GetItemData(nRow));
    // The folder must be read before RemoveGroup, as the index then no longer stands for this
    // group.
    const CString strFolder = m_collection.GetGroupFolder(nIndex);
    m_listGroups.DeleteString(static_cast<UINT>(nRow));
    m_collection.RemoveGroup(nIndex);
    // Removing a group moves the later ones down by one, so the rows must follow: after index 1 of
    // 0 to 3 is removed, the rows holding 2 and 3 get 1 and 2.
    for (int i = 0; i < m_listGroups.GetCount(); ++i) {
        const int nData = static_cast<int>(m_listGroups.GetItemData(i));
        if (nData > nIndex)
            m_listGroups.SetItemData(i, static_cast<DWORD_PTR>(nData - 1));
    }
    UpdateDeleteButton();
    ShowTemplates();
    CString strMessage;
    if (!CTemplateLibrary::DeleteGroup(m_strRoot, strName, strFolder, strMessage))
        AfxMessageBox(strMessage, MB_OK | MB_ICONSTOP);
}

void CTemplateManagerPage::OnDeleteTemplate()
{
    // The file chosen earlier may be the one about to be deleted.
    m_strChosenFile.Empty();
    const int nItem = m_preview.GetSelectedItem();
    const int nGroup = SelectedGroupIndex();
    if (nItem >= 0) {
        if (AfxMessageBox("Delete this Template?", MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES)
            return;
        const int nTemplate = m_preview.GetItemImage(nItem);
        if (nGroup >= 0 && nTemplate >= 0 && nTemplate < m_collection.GetTemplateCount(nGroup)) {
            CString strMessage;
            if (!CTemplateLibrary::DeleteTemplate(m_strRoot, m_collection.GetGroupFolder(nGroup),
                                                  m_collection.GetTemplateFile(nGroup, nTemplate), strMessage))
                AfxMessageBox(strMessage, MB_OK | MB_ICONSTOP);
        }
    }
    UpdateDeleteButton();
    // The group is loaded again, and an entry whose file is gone is no longer shown.
    ShowTemplates();
}

void CTemplateManagerPage::OnOK()
{
    m_strChosenFile.Empty();
    m_strGroupName.Empty();
    const int nGroup = SelectedGroupIndex();
    const int nItem = m_preview.GetSelectedItem();
    if (nGroup >= 0) {
        const LPCTSTR pszGroup = m_collection.GetGroupName(nGroup);
        m_strGroupName = pszGroup ? pszGroup : "";
        // The range check below also covers the case that no item is selected. The chosen file
        // then stays empty while the dialog still ends with IDOK, so the result alone does not say
        // that a template was picked.
        const int nTemplate = m_preview.GetItemImage(nItem);
        if (nTemplate >= 0 && nTemplate < m_collection.GetTemplateCount(nGroup))
            m_strChosenFile = CTemplateLibrary::InsideRoot(
                CTemplateLibrary::InsideRoot(m_strRoot, m_collection.GetGroupFolder(nGroup)),
                m_collection.GetTemplateFile(nGroup, nTemplate));
    }
    EndDialog(IDOK);
}

BOOL CTemplateManagerPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nId = LOWORD(wParam);
    const UINT nCode = HIWORD(wParam);
    if (nCode == LBN_SELCHANGE && nId == IDC_TEMPLATE_GROUPS) {
        OnGroupSelChange();
        return TRUE;
    }
    // BN_CLICKED is 0, so the command posted by OnInitDialog arrives here too. OK and Cancel are
    // not in the switch and go on to the base class.
    if (nCode == BN_CLICKED) {
        switch (nId) {
        case IDC_TEMPLATE_NEW_GROUP: OnNewGroup(FALSE); return TRUE;
        case IDC_TEMPLATE_DELETE_GROUP: OnDeleteGroup(); return TRUE;
        case IDC_TEMPLATE_DELETE: OnDeleteTemplate(); return TRUE;
        case IDC_TEMPLATE_HELP:
            ShowAppHelp("templates");
            return TRUE;
        default: break;
        }
    }
    return CAppDialog::OnCommand(wParam, lParam);
}
