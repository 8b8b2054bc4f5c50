/*
 * Shows a score list as a summary and a table of questions, and prints the same figures. Static
 * builders turn the list into rows and lines without needing a window; OnInitDialog puts the rows
 * into the two list controls, and OnPrint draws the lines. The dialog only borrows m_pScores,
 * which must be set before the dialog opens, as the controls are filled only then, and must
 * outlive it. OnPrint finds its sections by line position and by text, so it has to change
 * together with BuildPrintLines.
 */
#include "questions/ScoreDlg.h"

#include "foundation/ShownName.h"
#include "foundation/ui/PrintedMessage.h"
#include "foundation/ui/WindowHelpers.h"
#include "platform/core/Modal.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"
#include "platform/print/PrintDialog.h"
#include "questions/FormatText.h"
#include "resources/ids/ScoreDlg.h"
#include "store/model/ScoreList.h"

#include <cstdio>
#include <ctime>
#include <string>

namespace {

// The cast comes before the division, so 7 correct of 8 gives 87.5 and not 0. A list with no
// questions gives 0 and avoids dividing by zero.
double PercentOf(const CScoreList& list)
{
    return list.m_nTotal == 0 ? 0.0 : static_cast<double>(list.m_nCorrect) / list.m_nTotal * 100.0;
}

CString FormatStart(int64_t nStart)
{
    const time_t t = static_cast<time_t>(nStart);
    struct tm local {};
    localtime_r(&t, &local);
    char sz[128];
    // When strftime returns 0 the buffer's contents are unspecified, so it is made an empty string
    // before it is used.
    if (strftime(sz, sizeof sz, "%A, %B %d, %Y, %I:%M:%S%p", &local) == 0)
        sz[0] = '\0';
    return CString(sz);
}

// The hours within the day, as the time-span format shows them.
CString FormatSpan(int64_t nSeconds)
{
    // A negative span would put minus signs into the fields, so it is shown as 00:00:00.
    if (nSeconds < 0)
        nSeconds = 0;
    char sz[32];
    // The hours wrap at 24: 90061 seconds are 25 hours, 1 minute and 1 second, and show as
    // "01:01:01".
    snprintf(sz, sizeof sz, "%02d:%02d:%02d", static_cast<int>(nSeconds / 3600 % 24), static_cast<int>(nSeconds / 60 % 60),
             static_cast<int>(nSeconds % 60));
    return CString(sz);
}

} // namespace

CScoreDlg::CScoreDlg(CWnd* pParent) : CAppDialog(IDD_SCORE, pParent) {}

void CScoreDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SCORE_SUMMARY, m_Summary);
    DDX_Control(pDX, IDC_SCORE_ITEMS, m_Items);
}

// Each text holds name and data with a backslash between them, the separator OnInitDialog passes
// to AddRow. The number beside it becomes the row's item value; rows without a figure of their own
// carry 0.
std::vector<CScoreDlg::SummaryRow> CScoreDlg::BuildSummary(const CScoreList& list)
{
    std::vector<SummaryRow> rows;
    // Empty fields are skipped but the numbers stay with their places: if only the second field is
    // filled, the row reads "Field 2".
    for (size_t i = 0; i < list.m_arrFields.size() && i < 8; ++i)
        if (!list.m_arrFields[i].IsEmpty())
            rows.push_back({FormatText("Field %i\\%s", static_cast<int>(i + 1), ShownName(list.m_arrFields[i]).GetString()), 0});
    const double dPercent = PercentOf(list);
    rows.push_back({FormatText("Total Questions\\%u", list.m_nTotal), static_cast<int>(list.m_nTotal)});
    rows.push_back({FormatText("Answered Correctly\\%u", list.m_nCorrect), static_cast<int>(list.m_nCorrect)});
    // The item value drops the fraction that the text keeps: 87.5 gives "87.50%" and 87.
    rows.push_back({FormatText("Percent Correct\\%3.2f%%", dPercent), static_cast<int>(dPercent)});
    rows.push_back({FormatText("Points Earned\\%d", list.m_nPoints), list.m_nPoints});
    rows.push_back({FormatText("Questions Seen\\%u", list.m_nSeen), static_cast<int>(list.m_nSeen)});
    rows.push_back({CString("Start Time\\") + FormatStart(list.m_StartTime), 0});
    rows.push_back({CString("Time Elapsed\\") + FormatSpan(list.m_Elapsed), 0});
    return rows;
}

// The order must match the headings OnInitDialog sets. Correctness is judged by the points alone:
// any value but 0 reads "Correct". The answer is cut to its first 80 characters to keep the cell
// short.
std::vector<CString> CScoreDlg::BuildItemRow(const CQuestionScore& record)
{
    return {ShownName(record.GetReportName()),
            CString(record.m_nEarned != 0 ? "Correct" : "Incorrect"),
            FormatText("%i", record.m_nEarned),
            CString(record.m_bSeen ? "Seen" : "Not Seen"),
            CString(record.IsAnswered() ? "Answered" : "Not Answered"),
            record.m_strValue.Left(80)};
}

// Lays the fields over a line of blanks at fixed columns, which match the heading line in
// BuildPrintLines; move one and the other must follow. The fields are written from left to right,
// so a later column overwrites a name that runs past column 29. "Not Seen" fills columns 47 to 54,
// right up to the next field at 55.
CString CScoreDlg::BuildPrintRecordLine(const CQuestionScore& record)
{
    std::string line(511, ' ');
    auto put = [&](size_t nColumn, const CString& strText) {
        // The second test stops the copy at the end of the line, so a long text is cut and the
        // line keeps its 511 characters.
        for (size_t i = 0; i < static_cast<size_t>(strText.GetLength()) && nColumn + i < line.size(); ++i)
            line[nColumn + i] = strText[static_cast<int>(i)];
    };
    put(0, record.GetReportName());
    put(30, record.m_nEarned != 0 ? "Correct" : "Incorrect");
    put(40, FormatText("%i", record.m_nEarned));
    put(47, record.m_bSeen ? "Seen" : "Not Seen");
    put(55, record.IsAnswered() ? "Yes" : "No");
    put(65, record.m_strValue.Left(10));
    return CString(line);
}

// OnPrint relies on this order: title, "Results:", the figures, "Answer Detail", the heading, then
// one line per question. The four fixed lines are present even when the title is empty or there
// are no questions, so its indexing finds them. Changing the texts "Answer Detail" or "Time
// Elapsed" here breaks the comparisons there.
std::vector<CString> CScoreDlg::BuildPrintLines(const CScoreList& list)
{
    std::vector<CString> lines;
    lines.push_back(list.m_strTitle);
    lines.push_back("Results:");
    for (size_t i = 0; i < list.m_arrFields.size() && i < 8; ++i)
        if (!list.m_arrFields[i].IsEmpty())
            lines.push_back(FormatText("Field %u           : %s", static_cast<unsigned>(i + 1),
                                   list.m_arrFields[i].Left(256).GetString()));
    // The labels are padded to 18 characters so that the colons line up, also with the "Field"
    // lines, whose number has a single digit.
    lines.push_back(FormatText("Total Questions   : %u", list.m_nTotal));
    lines.push_back(FormatText("Answered Correctly: %u", list.m_nCorrect));
    lines.push_back(FormatText("Percent Correct   : %3.2f%%", PercentOf(list)));
    lines.push_back(FormatText("Points Earned     : %d", list.m_nPoints));
    lines.push_back(FormatText("Questions Seen    : %u", list.m_nSeen));
    lines.push_back(CString("Start Time        : ") + FormatStart(list.m_StartTime));
    lines.push_back(CString("Time Elapsed      : ") + FormatSpan(list.m_Elapsed));
    lines.push_back("Answer Detail");
    lines.push_back("Question Report Name          Correct   Points Seen    Answered  Value");
    for (int i = 0; i < list.GetSize(); ++i)
        lines.push_back(BuildPrintRecordLine(list[i]));
    return lines;
}

// The base call comes first because the list controls must be bound to their windows, through
// DoDataExchange, before styles, columns or rows can be set. Without a score list the dialog still
// opens, with headings but no rows.
BOOL CScoreDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    m_Summary.SetExtendedStyle(m_Summary.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_Items.SetExtendedStyle(m_Items.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_Items.SetColumns("Question Name\\Correct/Incorrect\\Points\\Seen\\Answered\\Value", '\\');
    if (m_pScores != nullptr) {
        for (int i = 0; i < m_pScores->GetSize(); ++i) {
            const std::vector<CString> columns = BuildItemRow((*m_pScores)[i]);
            // Inserting at the present count appends the row, and the returned index is the one
            // that gets the remaining columns.
            const int nItem = m_Items.InsertItem(m_Items.GetItemCount(), columns[0]);
            for (int c = 1; c < static_cast<int>(columns.size()); ++c)
                m_Items.SetItemText(nItem, c, columns[static_cast<size_t>(c)]);
        }
    }
    AutoSizeListColumns(&m_Items, 3);
    m_Summary.SetColumns("Field Name\\Field Data", '\\');
    if (m_pScores != nullptr)
        for (const SummaryRow& row : BuildSummary(*m_pScores))
            m_Summary.AddRow(static_cast<DWORD_PTR>(row.nValue), row.strText, '\\');
    m_Summary.AutoSizeColumns();
    return TRUE;
}

BOOL CScoreDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Only a click of the print button is taken here; its other notifications, and other commands
    // such as OK and Cancel, go to the base class.
    if (LOWORD(wParam) == IDC_SCORE_PRINT && HIWORD(wParam) == BN_CLICKED) {
        OnPrint();
        return TRUE;
    }
    return CAppDialog::OnCommand(wParam, lParam);
}

// Needs the dialog's window to exist. Hidden or visible "place" controls in the template mark
// where the buttons go, so the compact positions can be changed in the resource without touching
// this code.
void CScoreDlg::CompactLayout()
{
    auto moveTo = [&](int nId, int nPlace) {
        CWnd* pWnd = GetDlgItem(nId);
        CWnd* pPlace = GetDlgItem(nPlace);
        if (pWnd == nullptr || pPlace == nullptr)
            return;
        CRect rc;
        pPlace->GetWindowRect(&rc);
        // GetWindowRect gives screen coordinates, while MoveWindow wants them relative to the
        // dialog.
        ScreenToClient(&rc);
        pWnd->MoveWindow(&rc, TRUE);
    };
    moveTo(IDOK, IDC_SCORE_OK_PLACE);
    moveTo(IDC_SCORE_PRINT, IDC_SCORE_PRINT_PLACE);
    moveTo(IDCANCEL, IDC_SCORE_CANCEL_PLACE);
    if (CWnd* pLabel = GetDlgItem(IDC_SCORE_ITEMS_LABEL))
        pLabel->ShowWindow(SW_HIDE);
    m_Items.ShowWindow(SW_HIDE);
    CRect rcPlace;
    GetDlgItem(IDC_SCORE_OK_PLACE)->GetWindowRect(&rcPlace);
    CRect rcDialog;
    GetWindowRect(&rcDialog);
    // Both values are screen coordinates, so their difference is a height: with the dialog's top
    // at 100 and the place's bottom at 380 it becomes 296, which leaves 16 pixels as a margin.
    // Width and position stay as they were.
    SetWindowPos(nullptr, 0, 0, rcDialog.Width(), rcPlace.bottom - rcDialog.top + 16, SWP_NOMOVE | SWP_NOZORDER);
}

// Draws on the printer context the user picks, working in device units derived from its
// resolution. PD_RETURNDC makes the dialog hand over a context that this method must delete, so
// each way out after Attach ends in DeleteDC.
void CScoreDlg::OnPrint()
{
    if (m_pScores == nullptr)
        return;
    CPrintDialog dialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE | PD_NOSELECTION |
                                   PD_RETURNDC,
                        this);
    dialog.m_pd.nFromPage = 1;
    dialog.m_pd.nToPage = 1;
    // The score's file is named after its test.
    const CString strDocName =
        m_pScores->m_strTitle.IsEmpty() ? CString("Score") : ShownName(m_pScores->m_strTitle) + " - Score";
    dialog.SetDocumentName(strDocName);
    if (dialog.DoModal() != IDOK)
        return;
    HDC hDC = dialog.GetPrinterDC();
    if (hDC == nullptr) {
        AfxMessageBox("GetPrinterDC Failed!", MB_OK | MB_ICONSTOP);
        return;
    }
    CDC dc;
    dc.Attach(hDC);
    const int dpiX = dc.GetDeviceCaps(LOGPIXELSX);
    const int dpiY = dc.GetDeviceCaps(LOGPIXELSY);
    const int nPageHeight = dc.GetDeviceCaps(VERTRES);
    // A text line is a sixth of an inch. At 600 dpi L is 100, the left edge 300, the right edge
    // 4650 and a rule 12 rows thick.
    const int L = dpiY / 6;
    const int x0 = dpiX / 2;
    auto rule = [&](int y) {
        for (int k = 0; k < L / 8; ++k) {
            dc.MoveTo(x0, y + k);
            dc.LineTo(8 * dpiX - dpiX / 4, y + k);
        }
    };
    auto text = [&](int y, const CString& s) { dc.TextOut(x0, y, s, s.GetLength()); };
    if (dc.StartDoc(strDocName) <= 0) {
        AfxMessageBox("STARTDOC escape problem!", MB_OK | MB_ICONSTOP);
        dc.DeleteDC();
        return;
    }
    if (dc.StartPage() <= 0) {
        // The document is already open here, so it is closed before the context goes.
        dc.EndDoc();
        dc.DeleteDC();
        return;
    }
    const std::vector<CString> lines = BuildPrintLines(*m_pScores);
    size_t n = 0;
    int y = dpiY / 2;
    rule(y);
    y += L / 2;
    text(y, lines[n++]); // title
    y += L + L / 2;
    rule(y);
    y += L / 2;
    text(y, lines[n++]); // "Results:"
    y += L / 2 + L;
    // The number of figures varies with the filled fields, so the end of the section is found by
    // its text. The last figure gets double spacing to set off the rule below.
    while (n < lines.size() && lines[n] != "Answer Detail") {
        text(y, lines[n]);
        y += lines[n].Left(12) == "Time Elapsed" ? 2 * L : L;
        ++n;
    }
    rule(y);
    y += L / 2;
    text(y, lines[n++]); // "Answer Detail"
    y += L / 2 + L;
    text(y, lines[n++]); // the heading
    y += L + L / 4;
    dc.MoveTo(x0, y);
    dc.LineTo(8 * dpiX - dpiX / 4, y);
    y += L / 4;
    for (; n < lines.size(); ++n) {
        text(y, lines[n]);
        y += L;
        // The test follows the advance, so it asks whether the next line would start in the bottom
        // half inch. On a 6600-unit page at 600 dpi the limit is 6300. Later pages start an inch
        // down and do not repeat the heading.
        if (y > nPageHeight - dpiY / 2) {
            dc.EndPage();
            dc.StartPage();
            y = dpiY;
        }
    }
    dc.EndPage();
    const BOOL bPrinted = dc.EndDoc() > 0;
    // The message takes the context as an argument, so it must come before DeleteDC.
    if (bPrinted)
        ShowPrintedMessage(dc, dialog.GetDeviceName());
    dc.DeleteDC();
    SetFocus();
}
