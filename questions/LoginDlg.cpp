#include "questions/LoginDlg.h"

#include "foundation/ShownName.h"
#include "questions/ResultsFile.h"
#include "platform/core/Modal.h"
#include "platform/ui/Messages.h"
#include "resources/ids/LoginDlg.h"

const int CLoginDlg::s_EditIds[LOGIN_FIELD_COUNT] = {945, 639, 645, 650, 656, 661, 665, 669};
const int CLoginDlg::s_LabelIds[LOGIN_FIELD_COUNT] = {557, 568, 579, 590, 597, 609, 622, 629};

CLoginDlg::CLoginDlg(CWnd* pParent) : CAppDialog(IDD_LOGIN, pParent) {}

void CLoginDlg::LoadConfig()
{
    // The dialog never writes the configuration: a test runs in Reader mode,
    // where the course stays as it is.
    m_bConfigFound = m_Config.LoadConfig(m_pStore, TRUE);
}

BOOL CLoginDlg::IsShown(int i) const
{
    return !m_Config.GetField(LOGIN_LINE_SHOW, static_cast<unsigned>(i)).IsEmpty();
}

BOOL CLoginDlg::IsRequired(int i) const
{
    // A hidden field cannot be filled in, so it cannot be required.
    return !m_Config.GetField(LOGIN_LINE_REQUIRED, static_cast<unsigned>(i)).IsEmpty() && IsShown(i);
}

BOOL CLoginDlg::IsMasked(int i) const
{
    return m_Config.GetField(LOGIN_LINE_PASSWORD, static_cast<unsigned>(i)) == "1";
}

BOOL CLoginDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    SetDlgItemText(IDC_LOGIN_DOCUMENT, ShownName(m_strDocumentName));
    LoadConfig();
    // Without a configuration the course asks nothing, unless the test
    // checks its users: then the default fields are asked for.
    if (!m_bConfigFound && !m_bCheckUsers) {
        EndDialog(IDOK);
        return TRUE;
    }
    for (int i = 0; i < LOGIN_FIELD_COUNT; ++i) {
        SetDlgItemText(s_LabelIds[i], ShownName(m_Config.GetField(LOGIN_LINE_NAMES, static_cast<unsigned>(i))));
        if (IsMasked(i))
            if (CWnd* pEdit = GetDlgItem(s_EditIds[i]))
                pEdit->SendMessage(EM_SETPASSWORDCHAR, '*', 0);
    }

    // Hidden fields close up: the fields below them, OK and Cancel move up
    // by one field spacing, and the dialog gets shorter.
    CRect rcFirst, rcSecond;
    GetDlgItem(s_EditIds[0])->GetWindowRect(&rcFirst);
    GetDlgItem(s_EditIds[1])->GetWindowRect(&rcSecond);
    const int d = rcSecond.top - rcFirst.top;
    m_nVisible = 0;
    for (int i = LOGIN_FIELD_COUNT - 1; i >= 0; --i) {
        if (IsShown(i)) {
            ++m_nVisible;
            continue;
        }
        GetDlgItem(s_EditIds[i])->ShowWindow(SW_HIDE);
        GetDlgItem(s_LabelIds[i])->ShowWindow(SW_HIDE);
        auto moveUp = [&](int nId) {
            CWnd* pWnd = GetDlgItem(nId);
            if (pWnd == nullptr)
                return;
            CRect rc;
            pWnd->GetWindowRect(&rc);
            ScreenToClient(&rc);
            rc.OffsetRect(0, -d);
            pWnd->MoveWindow(&rc, FALSE);
        };
        for (int k = i + 1; k < LOGIN_FIELD_COUNT; ++k) {
            moveUp(s_EditIds[k]);
            moveUp(s_LabelIds[k]);
        }
        moveUp(IDOK);
        moveUp(IDCANCEL);
        CRect rcDialog;
        GetWindowRect(&rcDialog);
        SetWindowPos(nullptr, 0, 0, rcDialog.Width(), rcDialog.Height() - d, SWP_NOMOVE | SWP_NOZORDER);
    }
    if (m_nVisible == 0) {
        EndDialog(IDOK);
        return TRUE;
    }
    UpdateOkButton();
    return TRUE;
}

void CLoginDlg::ReadEdits(CString values[LOGIN_FIELD_COUNT]) const
{
    for (int i = 0; i < LOGIN_FIELD_COUNT; ++i)
        GetDlgItemText(s_EditIds[i], values[i]);
}

BOOL CLoginDlg::AreRequiredFieldsFilled(const CString values[LOGIN_FIELD_COUNT]) const
{
    for (int i = 0; i < LOGIN_FIELD_COUNT; ++i)
        if (IsRequired(i) && values[i].IsEmpty())
            return FALSE;
    return TRUE;
}

void CLoginDlg::UpdateOkButton()
{
    CString values[LOGIN_FIELD_COUNT];
    ReadEdits(values);
    if (CWnd* pOk = GetDlgItem(IDOK))
        pOk->EnableWindow(AreRequiredFieldsFilled(values));
}

BOOL CLoginDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == EN_CHANGE) {
        for (int nId : s_EditIds)
            if (nId == LOWORD(wParam)) {
                UpdateOkButton();
                return TRUE;
            }
    }
    return CAppDialog::OnCommand(wParam, lParam);
}

BOOL CLoginDlg::IsAccepted(const CString values[LOGIN_FIELD_COUNT])
{
    if (!m_bCheckUsers)
        return TRUE;
    CLoginRecordFile users;
    users.LoadFromStore(m_pStore, LOGIN_USERS_FILE);
    for (int u = 0; u < users.GetSize(); ++u) {
        BOOL bMatch = TRUE;
        for (int i = 0; i < LOGIN_FIELD_COUNT && bMatch; ++i) {
            if (!IsRequired(i))
                continue;
            const CString strStored = users.GetField(static_cast<unsigned>(u), static_cast<unsigned>(i));
            bMatch = IsMasked(i) ? strStored == values[i] : strStored.CompareNoCase(values[i]) == 0;
        }
        if (bMatch)
            return TRUE;
    }
    return FALSE;
}

void CLoginDlg::OnOK()
{
    CString values[LOGIN_FIELD_COUNT];
    ReadEdits(values);
    LoadConfig();
    if (!AreRequiredFieldsFilled(values))
        return;
    if (!IsAccepted(values)) {
        if (AfxMessageBox("Access Denied.", MB_OKCANCEL | MB_ICONSTOP) == IDOK)
            EndDialog(IDCANCEL);
        return;
    }
    // What the learner typed into a password field was only for the check:
    // the results, the report and the mail get a mask in its place.
    m_arrEntered.RemoveAll();
    for (int i = 0; i < LOGIN_FIELD_COUNT; ++i)
        m_arrEntered.Add(IsMasked(i) && !values[i].IsEmpty() ? CString(MASKED_ANSWER_TEXT) : values[i]);
    EndDialog(IDOK);
}
