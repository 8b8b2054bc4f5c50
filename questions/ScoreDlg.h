// CScoreDlg: "Score": a finished test's summary and the itemised list of
// its questions, with a button that prints both.
#pragma once

#include "foundation/ui/AppDialog.h"
#include "foundation/ui/AppListCtrl.h"

#include <vector>

class CQuestionScore;
class CScoreList;

class CScoreDlg : public CAppDialog {
public:
    explicit CScoreDlg(CWnd* pParent = nullptr);

    // Summary rows ("name\data") with their item values.
    struct SummaryRow {
        CString strText;
        int nValue;
    };
    static std::vector<SummaryRow> BuildSummary(const CScoreList& list);
    // The six columns of a record's row.
    static std::vector<CString> BuildItemRow(const CQuestionScore& record);
    // The printout's text lines, in order (without the rules).
    static std::vector<CString> BuildPrintLines(const CScoreList& list);
    // One record's line of the printout.
    static CString BuildPrintRecordLine(const CQuestionScore& record);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnPrint();
    // Without the itemised part.
    void CompactLayout();

    const CScoreList* m_pScores = nullptr;
    CAppListCtrl m_Summary;
    CAppListCtrl m_Items;
};
