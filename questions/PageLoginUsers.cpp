/*
 * Lets the author browse and change the course's login users one record at a time, on a list in
 * memory that OnOK writes to the store. OnCommand turns each button into a change of m_List or a
 * move in it, then in most cases calls ShowRecord, which fills the edit boxes from the list and
 * sets which controls are enabled. The boxes take input only while the list is editing, and what
 * is typed reaches the list only through the Save button. The labels follow the Field Names page
 * while that has a window, otherwise the stored configuration.
 */
#include "questions/PageLoginUsers.h"

#include "foundation/ShownName.h"
#include "platform/core/Modal.h"
#include "platform/ui/FileDialog.h"
#include "questions/LoginDlg.h"
#include "questions/PageLoginCfg.h"
#include "resources/ids/LoginConfigPages.h"

CPageLoginUsers::CPageLoginUsers() : CAppPropertyPage(IDD_LOGIN_USERS) {}

BOOL CPageLoginUsers::OnInitDialog()
{
    CAppPropertyPage::OnInitDialog();
    LoadLabels();
    // Emptied first, so that no record held from before remains beside the loaded ones.
    m_List.m_Users.RemoveAll();
    m_List.m_Users.LoadFromStore(m_pStore, LOGIN_USERS_FILE);
    ShowRecord(0);
    return TRUE;
}

void CPageLoginUsers::LoadLabels()
{
    // The other page fills its names in its own OnInitDialog, so before it has a window they are
    // still empty and the stored configuration is used instead.
    if (m_pFieldNames && m_pFieldNames->GetSafeHwnd()) {
        for (int i = 0; i < LOGIN_FIELD_COUNT; ++i)
            SetDlgItemText(CLoginDlg::s_LabelIds[i], ShownName(m_pFieldNames->m_strNames[i]));
        return;
    }
    CLoginRecordFile config;
    config.LoadConfig(m_pStore, FALSE);
    for (int i = 0; i < LOGIN_FIELD_COUNT; ++i)
        SetDlgItemText(CLoginDlg::s_LabelIds[i], ShownName(config.GetField(LOGIN_LINE_NAMES, static_cast<unsigned>(i))));
}

BOOL CPageLoginUsers::OnSetActive()
{
    // The names may have been edited on the Field Names page since this page was last in front.
    LoadLabels();
    return CAppPropertyPage::OnSetActive();
}

BOOL CPageLoginUsers::OnKillActive()
{
    // Nothing is stored on leaving the page: changes stay in m_List until OnOK.
    return CAppPropertyPage::OnKillActive();
}

void CPageLoginUsers::ReadValues(CString values[LOGIN_FIELD_COUNT]) const
{
    for (int i = 0; i < LOGIN_FIELD_COUNT; ++i) {
        GetDlgItemText(CLoginDlg::s_EditIds[i], values[i]);
        // Each value is cut to 80 characters, so eight full boxes give up to 640 before they are
        // joined. The Save button therefore still checks the joined line against LOGIN_LINE_LIMIT.
        values[i] = values[i].Left(80);
    }
}

void CPageLoginUsers::ShowRecord(int nRecord)
{
    // The index is passed on unchecked, 0 even for an empty list. The values and the record text
    // are then read back from the list, not worked out from nRecord.
    m_List.Show(nRecord);
    CString values[LOGIN_FIELD_COUNT];
    m_List.GetValues(values);
    for (int i = 0; i < LOGIN_FIELD_COUNT; ++i)
        SetDlgItemText(CLoginDlg::s_EditIds[i], values[i]);
    SetDlgItemText(IDC_LOGIN_RECORD, m_List.GetRecordText());
    UpdateButtons();
}

void CPageLoginUsers::UpdateButtons()
{
    // Editing locks the author into one record: adding, importing and exporting wait until Save or
    // Cancel ends it.
    const BOOL bEditing = m_List.IsEditing();
    auto enable = [&](int nId, BOOL bOn) {
        if (CWnd* pWnd = GetDlgItem(nId))
            pWnd->EnableWindow(bOn);
    };
    enable(IDC_LOGIN_FIRST, m_List.CanGoBack());
    enable(IDC_LOGIN_PREVIOUS, m_List.CanGoBack());
    enable(IDC_LOGIN_NEXT, m_List.CanGoForward());
    enable(IDC_LOGIN_LAST, m_List.CanGoForward());
    enable(IDC_LOGIN_ADD, !bEditing);
    enable(IDC_LOGIN_IMPORT, !bEditing);
    enable(IDC_LOGIN_EXPORT, !bEditing);
    enable(IDC_LOGIN_DELETE, m_List.CanChange());
    enable(IDC_LOGIN_EDIT, m_List.CanChange());
    enable(IDC_LOGIN_SAVE, bEditing);
    enable(IDC_LOGIN_CANCEL_EDIT, bEditing);
    for (int nId : CLoginDlg::s_EditIds)
        enable(nId, bEditing);
}

BOOL CPageLoginUsers::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int nId = LOWORD(wParam);
    if (HIWORD(wParam) == EN_CHANGE) {
        SetModified(TRUE);
        return CAppPropertyPage::OnCommand(wParam, lParam);
    }
    if (HIWORD(wParam) != BN_CLICKED)
        return CAppPropertyPage::OnCommand(wParam, lParam);
    CString values[LOGIN_FIELD_COUNT];
    switch (nId) {
    case IDC_LOGIN_FIRST:
        ShowRecord(0);
        return TRUE;
    case IDC_LOGIN_PREVIOUS:
        ShowRecord(m_List.GetCurrent() - 1);
        return TRUE;
    case IDC_LOGIN_NEXT:
        ShowRecord(m_List.GetCurrent() + 1);
        return TRUE;
    case IDC_LOGIN_LAST:
        ShowRecord(m_List.GetCount() - 1);
        return TRUE;
    case IDC_LOGIN_ADD:
        m_List.Add();
        SetModified(TRUE);
        // ShowRecord must come before the focus change, because it enables the edit boxes and a
        // disabled box cannot take the focus.
        ShowRecord(m_List.GetCurrent());
        GotoDlgCtrl(GetDlgItem(CLoginDlg::s_EditIds[0]));
        return TRUE;
    case IDC_LOGIN_EDIT:
        m_List.Edit();
        // The boxes already show this record, so only the enabled states need to change.
        UpdateButtons();
        GotoDlgCtrl(GetDlgItem(CLoginDlg::s_EditIds[0]));
        return TRUE;
    case IDC_LOGIN_SAVE: {
        ReadValues(values);
        // A longer line is read back as two, and the user could never log
        // in: the record stays open for the author to shorten.
        const CString strLine = CLoginRecordFile::MakeLine(values[0], values[1], values[2], values[3], values[4],
                                                           values[5], values[6], values[7]);
        if (strLine.GetLength() > LOGIN_LINE_LIMIT) {
            CString text;
            text.Format("This user's values take %d bytes, more than the %d one user may take, so this user could "
                        "never log in.\nShorten some of the values, then save again.",
                        strLine.GetLength(), LOGIN_LINE_LIMIT);
            MessageBox(text, "Edit Users", MB_OK | MB_ICONEXCLAMATION);
            return TRUE;
        }
        // The list must take the values first: ShowRecord refills the boxes from it and would
        // otherwise overwrite what was typed.
        m_List.Save(values);
        ShowRecord(m_List.GetCurrent());
        return TRUE;
    }
    case IDC_LOGIN_CANCEL_EDIT:
        m_List.CancelEdit();
        ShowRecord(m_List.GetCurrent());
        return TRUE;
    case IDC_LOGIN_DELETE:
        if (m_List.GetCount() == 0)
            return TRUE;
        // Shows the current record again, so that the question refers to what is on the screen.
        ShowRecord(m_List.GetCurrent());
        if (MessageBox("Are you sure that you want to delete current record?", "Confirmation",
                       MB_YESNO | MB_ICONQUESTION) == IDYES) {
            m_List.DeleteCurrent();
            SetModified(TRUE);
            ShowRecord(m_List.GetCurrent());
        }
        return TRUE;
    case IDC_LOGIN_IMPORT: {
        CFileDialog dialog(TRUE, "txt", "login.txt", OFN_HIDEREADONLY, "Text|*.TXT|All|*.*||", this);
        if (dialog.DoModal() == IDOK) {
            int nLongLine = 0;
            // On failure nLongLine tells the two causes apart: above 0 it is the number of the
            // line that is too long, and 0 is reported as an unreadable file.
            if (m_List.m_Users.Import(dialog.GetPathName(), &nLongLine)) {
                SetModified(TRUE);
            } else if (nLongLine > 0) {
                CString text;
                text.Format("Line %d of %s is longer than the %d bytes one user may take: that user could never "
                            "log in.\nNothing was imported. Shorten the line, then import the file again.",
                            nLongLine, dialog.GetPathName().GetString(), LOGIN_LINE_LIMIT);
                MessageBox(text, "Edit Users", MB_OK | MB_ICONEXCLAMATION);
            } else {
                MessageBox(dialog.GetPathName() + " could not be read.\nNothing was imported.", "Edit Users",
                           MB_OK | MB_ICONEXCLAMATION);
            }
        }
        // Reached after a cancelled or failed import too, so the page returns to the first record
        // in each case.
        ShowRecord(0);
        return TRUE;
    }
    case IDC_LOGIN_EXPORT: {
        CFileDialog dialog(FALSE, "txt", "login.txt", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "Text|*.TXT|All|*.*||",
                           this);
        // Export runs only after the dialog is confirmed, and it writes the list as it stands
        // here, with changes the course does not have yet.
        if (dialog.DoModal() == IDOK && !m_List.m_Users.Export(dialog.GetPathName()))
            MessageBox(dialog.GetPathName() + " could not be written.\nThe list of users was not exported.",
                       "Edit Users", MB_OK | MB_ICONEXCLAMATION);
        ShowRecord(0);
        return TRUE;
    }
    default:
        return CAppPropertyPage::OnCommand(wParam, lParam);
    }
}

BOOL CPageLoginUsers::SaveUsers()
{
    if (m_List.IsEditing())
        m_List.CancelEdit(); // an unsaved edit is dropped
    if (m_List.m_Users.SaveToStore(m_pStore, LOGIN_USERS_FILE)) {
        LoadLabels();
        return TRUE;
    }
    // OK returns TRUE and lets the sheet go on; Cancel returns FALSE, and OnOK then skips the base
    // class.
    return AfxMessageBox("Error while saving list of new users.", MB_OKCANCEL | MB_ICONSTOP) == IDOK;
}

void CPageLoginUsers::OnOK()
{
    if (SaveUsers())
        CAppPropertyPage::OnOK();
}
