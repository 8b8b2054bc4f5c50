// CScoreDisplayConfigDlg: "Score Display Window Configuration", the Writer-
// mode editor of a score display: a check box per item it may show (the
// eight learner fields, and the figures of the test), its font, and a
// Delete button that asks for the element to be removed.
#pragma once

#include "foundation/ui/AppDialog.h"
#include "questions/ScoreDisplaySettings.h"

class CScoreDisplayConfigDlg : public CAppDialog {
public:
    explicit CScoreDisplayConfigDlg(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnDelete();
    void OnFont();

    // The check box of each show flag.
    static int CheckBoxOf(int nItem);

    CScoreDisplaySettings m_Settings;
    BOOL m_bDeleteRequested = FALSE;
};

// The built-in editor of the score display: IDOK with the settings changed;
// bDelete set when the author asked to delete the element.
int RunScoreDisplayConfig(CScoreDisplaySettings& settings, BOOL& bDelete);
