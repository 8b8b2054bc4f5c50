/*
 * Lets the user choose which score items are shown and in what font, or ask for the control's
 * deletion. RunScoreDisplayConfig copies the caller's settings into the dialog, which edits its
 * own copy, and copies them back only on OK.
 */
#include "questions/ScoreDisplayConfigDlg.h"

#include "foundation/ui/FontDescription.h"
#include "platform/core/Modal.h"
#include "resources/ids/ScoreDisplay.h"

CScoreDisplayConfigDlg::CScoreDisplayConfigDlg(CWnd* pParent) : CAppDialog(IDD_SCORE_DISPLAY_CONFIG, pParent)
{
    MapCommand(IDC_SCORE_CFG_DELETE, &CScoreDisplayConfigDlg::OnDelete);
    MapCommand(IDC_SCORE_CFG_FONT, &CScoreDisplayConfigDlg::OnFont);
}

// The eight field items map by offset, so their check box ids must be consecutive: the third field
// gives IDC_SCORE_CFG_FIELD1 + 2. An item without a case gives 0, so a new one needs its case
// here.
int CScoreDisplayConfigDlg::CheckBoxOf(int nItem)
{
    if (nItem >= SCORE_SHOW_FIELD1 && nItem < SCORE_SHOW_FIELD1 + 8)
        return IDC_SCORE_CFG_FIELD1 + (nItem - SCORE_SHOW_FIELD1);
    switch (nItem) {
    case SCORE_SHOW_ELAPSED: return IDC_SCORE_CFG_ELAPSED;
    case SCORE_SHOW_CORRECT: return IDC_SCORE_CFG_CORRECT;
    case SCORE_SHOW_FILE_NAME: return IDC_SCORE_CFG_FILE_NAME;
    case SCORE_SHOW_PERCENT: return IDC_SCORE_CFG_PERCENT;
    case SCORE_SHOW_POINTS: return IDC_SCORE_CFG_POINTS;
    case SCORE_SHOW_SEEN: return IDC_SCORE_CFG_SEEN;
    case SCORE_SHOW_START: return IDC_SCORE_CFG_START;
    case SCORE_SHOW_TIME_LIMIT: return IDC_SCORE_CFG_TIME_LIMIT;
    case SCORE_SHOW_TITLE: return IDC_SCORE_CFG_TITLE;
    case SCORE_SHOW_TOTAL: return IDC_SCORE_CFG_TOTAL;
    default: return 0;
    }
}

BOOL CScoreDisplayConfigDlg::OnInitDialog()
{
    const BOOL bResult = CAppDialog::OnInitDialog();
    for (int n = 0; n < SCORE_SHOW_COUNT; ++n)
        CheckDlgButton(CheckBoxOf(n), m_Settings.m_bShow[n] ? BST_CHECKED : BST_UNCHECKED);
    return bResult;
}

void CScoreDisplayConfigDlg::OnOK()
{
    // The boxes are read before the base class ends the dialog.
    for (int n = 0; n < SCORE_SHOW_COUNT; ++n)
        m_Settings.m_bShow[n] = IsDlgButtonChecked(CheckBoxOf(n)) == BST_CHECKED ? 1 : 0;
    CAppDialog::OnOK();
}

void CScoreDisplayConfigDlg::OnDelete()
{
    if (AfxMessageBox("Confirm Score Display Control Deletion.", MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
        return;
    // Deletion leaves through OnOK, so the caller gets IDOK and must look at bDelete as well.
    m_bDeleteRequested = TRUE;
    OnOK();
}

void CScoreDisplayConfigDlg::OnFont()
{
    CFontDescription font;
    if (!m_Settings.m_strFont.IsEmpty())
        font.FromText(m_Settings.m_strFont);
    font.ChooseFont();
    m_Settings.m_strFont = font.ToText();
}

// On any result but IDOK neither settings nor bDelete is written, so the caller has to initialise
// bDelete.
int RunScoreDisplayConfig(CScoreDisplaySettings& settings, BOOL& bDelete)
{
    CScoreDisplayConfigDlg dlg;
    dlg.m_Settings = settings;
    const int nResult = static_cast<int>(dlg.DoModal());
    if (nResult == IDOK) {
        settings = dlg.m_Settings;
        bDelete = dlg.m_bDeleteRequested;
    }
    return nResult;
}
