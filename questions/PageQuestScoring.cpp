/*
 * Moves one answer's type and points and the question's retry settings between the controls and
 * this page's members, and tells an owner window when the type or points change. DoDataExchange is
 * the one path between the two; EnableControls reads the controls back through it before it greys
 * items for the question's style. OnCommand sets default points when a type radio is clicked and
 * notes typing in the points field, and both paths end in NotifyOwner.
 */
#include "questions/PageQuestScoring.h"

#include "foundation/RegistrySettings.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Messages.h"
#include "resources/ids/PageQuestScoring.h"

namespace {
// Shared by the hiding in OnInitDialog and the disabling for style 3, so that both act on the same
// six radios.
const int kFormulaIds[] = {IDC_QSCORE_NO_CREDIT,  IDC_QSCORE_FULL_CREDIT,    IDC_QSCORE_HALF_LESS,
                           IDC_QSCORE_THIRD_LESS, IDC_QSCORE_QUARTER_LESS, IDC_QSCORE_FIFTH_LESS};
}

CPageQuestScoring::CPageQuestScoring() : CAppPropertyPage(IDD_PAGE_QUEST_SCORING) {}

void CPageQuestScoring::DoDataExchange(CDataExchange* pDX)
{
    CAppPropertyPage::DoDataExchange(pDX);
    // The radios cover the types 0 to 2; a type they cannot show (try and
    // continue) survives a pass with none of them checked.
    int nType = m_Answer.m_nType;
    DDX_Radio(pDX, IDC_QSCORE_INCORRECT, nType);
    // With no radio of the group checked, the saving pass reads -1. A stored type 3 checks none,
    // comes back as -1 and stays 3.
    if (pDX->m_bSaveAndValidate && nType >= 0)
        m_Answer.m_nType = nType;
    DDX_Check(pDX, IDC_QSCORE_RANDOMIZE, m_bRandomize);
    DDX_Check(pDX, IDC_QSCORE_SURVEY, m_bSurvey);
    DDX_Text(pDX, IDC_QSCORE_POINTS, m_Answer.m_nPoints);
    int nFormula = m_nRetryFormula;
    DDX_Radio(pDX, IDC_QSCORE_NO_CREDIT, nFormula);
    if (pDX->m_bSaveAndValidate && nFormula >= 0)
        m_nRetryFormula = nFormula;
    DDX_Text(pDX, IDC_QSCORE_RETRIES, m_nRetries);
    // The check works on the control exchanged last, so it must directly follow the DDX_Text of
    // the retries. 0 and 10000 themselves are accepted.
    DDV_MinMaxInt(pDX, m_nRetries, 0, 10000);
}

BOOL CPageQuestScoring::OnInitDialog()
{
    CAppPropertyPage::OnInitDialog();
    // EnableControls begins by reading the controls into the members. They must show the members'
    // values by then, or unfilled controls would overwrite what the caller set.
    UpdateData(FALSE);
    EnableControls();
    // Hidden controls still take part in DoDataExchange, so the formula and the retries pass
    // through the page unchanged.
    if (!m_bShowRetrySettings) {
        ShowItem(IDC_QSCORE_FORMULA_GROUP, FALSE);
        ShowItem(IDC_QSCORE_RETRIES_GROUP, FALSE);
        ShowItem(IDC_QSCORE_RETRIES, FALSE);
        for (int nId : kFormulaIds)
            ShowItem(nId, FALSE);
    }
    return TRUE;
}

void CPageQuestScoring::EnableItem(int nId, BOOL bEnable)
{
    if (CWnd* pItem = GetDlgItem(nId))
        pItem->EnableWindow(bEnable);
}

void CPageQuestScoring::ShowItem(int nId, BOOL bShow)
{
    if (CWnd* pItem = GetDlgItem(nId))
        pItem->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

void CPageQuestScoring::EnableControls()
{
    UpdateData(TRUE);
    // Styles 0 and 1 change nothing here. Items are enabled again only in the typed-answers
    // branch, so anything another style has greyed stays grey on later calls.
    switch (m_nStyle) {
    case -1:
        if (m_bTypedAnswers != 1)
            break;
        EnableItem(IDC_QSCORE_INCORRECT, FALSE);
        EnableItem(IDC_QSCORE_CORRECT, FALSE);
        EnableItem(IDC_QSCORE_RANDOMIZE, FALSE);
        // The first typed answer is fixed as correct. Setting the check marks sends no click
        // notice, so the points keep their value. For a later answer, say index 2, the correct
        // radio greyed above is enabled again while the incorrect one stays grey.
        if (m_nAnswerIndex == 0) {
            EnableItem(IDC_QSCORE_CORRECT, FALSE);
            EnableItem(IDC_QSCORE_LINK, FALSE);
            CheckDlgButton(IDC_QSCORE_CORRECT, BST_CHECKED);
            CheckDlgButton(IDC_QSCORE_INCORRECT, BST_UNCHECKED);
        } else {
            EnableItem(IDC_QSCORE_CORRECT, TRUE);
            EnableItem(IDC_QSCORE_LINK, TRUE);
        }
        break;
    case 2:
        EnableItem(IDC_QSCORE_INCORRECT, FALSE);
        EnableItem(IDC_QSCORE_CORRECT, FALSE);
        EnableItem(IDC_QSCORE_LINK, FALSE);
        break;
    case 3:
        for (int nId : kFormulaIds)
            EnableItem(nId, FALSE);
        break;
    case 4:
        EnableItem(IDC_QSCORE_INCORRECT, FALSE);
        EnableItem(IDC_QSCORE_CORRECT, FALSE);
        break;
    default:
        break;
    }
}

void CPageQuestScoring::NotifyOwner()
{
    // Posting returns at once, so the owner handles the command after the current message is done.
    // Without a live owner window nothing is reported.
    if (m_pNotifyWnd != nullptr && m_pNotifyWnd->GetSafeHwnd() != nullptr)
        m_pNotifyWnd->PostMessage(WM_COMMAND, static_cast<WPARAM>(m_nNotifyCommand), 0);
}

void CPageQuestScoring::OnAnswerTypeClicked(const CString& strPoints)
{
    SetDlgItemText(IDC_QSCORE_POINTS, strPoints);
    if (CWnd* pPoints = GetDlgItem(IDC_QSCORE_POINTS))
        pPoints->SetFocus();
    // The new text is reported here; its change notice is no typed change.
    m_bPointsChanged = 0;
    // Brings the clicked type and the new points into m_Answer before the owner is told of them.
    UpdateData(TRUE);
    NotifyOwner();
}

// A handled notice returns TRUE and ends here; other notice codes of the same controls fall
// through to the base class.
BOOL CPageQuestScoring::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int nId = LOWORD(wParam);
    const UINT nCode = HIWORD(wParam);
    CString strPoints;
    switch (nId) {
    case IDC_QSCORE_INCORRECT:
        if (nCode != BN_CLICKED)
            break;
        strPoints.Format("%i", g_regDefaultIncorrectScore.GetValue());
        OnAnswerTypeClicked(strPoints);
        return TRUE;
    case IDC_QSCORE_CORRECT:
        if (nCode != BN_CLICKED)
            break;
        strPoints.Format("%i", g_regDefaultCorrectScore.GetValue());
        OnAnswerTypeClicked(strPoints);
        return TRUE;
    case IDC_QSCORE_LINK:
        if (nCode != BN_CLICKED)
            break;
        OnAnswerTypeClicked("0");
        return TRUE;
    case IDC_QSCORE_POINTS:
        if (nCode == EN_CHANGE) {
            // Only what the author types is a change; the values the page
            // is given (as the editor opens, or for another answer) are not.
            CWnd* pPoints = GetDlgItem(IDC_QSCORE_POINTS);
            if (pPoints && CWnd::GetFocus() == pPoints)
                m_bPointsChanged = 1;
            return TRUE;
        }
        // Typing is reported once, on leaving the field: five typed digits set the flag five times
        // but post one command, and leaving without typing posts none.
        if (nCode == EN_KILLFOCUS) {
            if (m_bPointsChanged == 1) {
                m_bPointsChanged = 0;
                NotifyOwner();
            }
            return TRUE;
        }
        break;
    default:
        break;
    }
    return CAppPropertyPage::OnCommand(wParam, lParam);
}
