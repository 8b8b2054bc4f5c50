/*
 * Runs a matching question on its page: rows of question and answer buttons with a line panel
 * between them. m_State maps each row to a question and an answer of m_Data, shuffled, so row
 * numbers and data indexes must be kept apart. A click on the left selects a question, one on the
 * right pairs it and may store the score; in Writer mode either click opens the editor. When the
 * data changes, the state is reset and shuffled first, then layout, texts and indicators follow
 * from it.
 */
#include "questions/MatchQuestionPage.h"

#include "platform/gdi/Pen.h"
#include "platform/ui/PaintDC.h"
#include "questions/QuestionHolder.h"
#include "questions/QuestionServices.h"
#include "questions/QuestionVariables.h"
#include "questions/QuestionWindowSteps.h"
#include "questions/ScoreBinding.h"
#include "resources/ids/MatchQuestionPage.h"
#include "store/DataChunk.h"

#include <algorithm>

CMatchQuestionPage::CMatchQuestionPage(CQuestionHolder* pHolder)
    : CQuestionPropertyPage(IDD_MATCH_QUESTION), m_State(m_Data), m_Lines(*this), m_pHolder(pHolder)
{
    m_Grid.m_pOwner = this;
}

CMatchQuestionPage::~CMatchQuestionPage()
{
    CScoreBinding::Store(m_Score, m_pBook);
}

BOOL CMatchQuestionPage::CreatePage(CWnd* pParent)
{
    return CDialog::Create(IDD_MATCH_QUESTION, pParent);
}

BOOL CMatchQuestionPage::OnInitDialog()
{
    CQuestionPropertyPage::OnInitDialog();
    if (m_Data.m_nCount <= 0)
        m_Data.m_nCount = 1;
    for (int r = 0; r < MATCH_MAX_PAIRS; ++r) {
        if (CWnd* pStatic = GetDlgItem(IndicatorId(r))) {
            m_Indicators[r].SubclassWindow(pStatic->GetSafeHwnd());
            m_Indicators[r].LoadBitmaps();
            m_Indicators[r].SetBlinkPeriods(200, 200);
            m_Indicators[r].SetState(CBlinkIndicator::FREE);
        }
    }
    if (CWnd* pPanel = GetDlgItem(IDC_MATCH_LINES))
        m_Lines.SubclassWindow(pPanel->GetSafeHwnd());
    m_State.Shuffle();
    WriteTexts();
    return TRUE;
}

void CMatchQuestionPage::LoadSaveData(BOOL bSave)
{
    if (m_pRecord == nullptr)
        return;
    if (m_pBook == nullptr && m_pHolder != nullptr)
        m_pBook = m_pHolder->m_pBook;
    m_Data.LoadSave(bSave, *m_pRecord);
    if (bSave)
        return;
    // LoadSave caps the count only from above, so an empty question gets one pair here and the
    // page has a row to show.
    if (m_Data.m_nCount <= 0) {
        m_Data.m_nCount = 1;
        m_Data.m_Questions[0].SetText("Question 0");
        m_Data.m_Answers[0].SetText("Answer 0");
    }
    CQuestionWindowSteps::TakeFrameStyle(*m_pRecord, &m_Data.m_Header, m_pHolder);
    m_State.Reset();
    m_State.Shuffle();
    m_Lines.m_bNeutral = TRUE;
    Layout();
    WriteTexts();
    // Cleared before binding, so that no value or report name of an earlier load stays.
    m_Score.SetValue(CString());
    m_Score.SetReportName(CString());
    m_bLocked = FALSE;
    if (m_pHolder != nullptr &&
        CScoreBinding::Bind(m_Score, m_pBook, m_pHolder->GetPageGuid(), m_pHolder->GetBookId(), m_Data.m_Header,
                            QUESTION_KIND_MATCH))
        LockIfTestRunning();
    UpdateIndicators();
}

void CMatchQuestionPage::LockIfTestRunning()
{
    if (!CQuestionWindowSteps::TestLocksQuestions())
        return;
    // The flag is needed besides disabling the windows: WriteTexts enables buttons by it, and the
    // click handlers test it.
    m_bLocked = TRUE;
    CQuestionWindowSteps::DisableWithChildren(*this);
}

void CMatchQuestionPage::MoveToRect(const CRect& rc, BOOL bRepaint)
{
    MoveWindow(&rc, bRepaint);
    Layout();
}

void CMatchQuestionPage::Layout()
{
    if (GetSafeHwnd() == nullptr)
        return;
    const int n = std::clamp(m_Data.m_nCount, 1, MATCH_MAX_PAIRS);
    // Arrange comes first because the gap below is cut out of the places the buttons have at that
    // moment. Each pair takes two buttons, so 4 pairs ask for 8.
    m_Grid.CollectButtons();
    m_Grid.Arrange(n * 2, 2);
    CRect rcPanel, rcIndicator;
    m_Lines.GetWindowRect(&rcPanel);
    m_Indicators[0].GetWindowRect(&rcIndicator);
    // Each column gives up half the width of indicator and panel, plus one. With a panel of 60, an
    // indicator of 16 and columns meeting at 200, the gap is 39: left buttons end at 161, the
    // indicator covers 162 to 178 and the panel 179 to 239, where the right buttons begin.
    const int nGap = (rcPanel.Width() + rcIndicator.Width()) / 2 + 1;
    int nTop = 0;
    int nBottom = 0;
    int nIndicatorRight = 0;
    for (int r = 0; r < MATCH_MAX_PAIRS; ++r) {
        CWnd* pLeft = GetDlgItem(LeftId(r));
        CWnd* pRight = GetDlgItem(RightId(r));
        if (pLeft == nullptr || pRight == nullptr)
            continue;
        if (r >= n) {
            pLeft->ShowWindow(SW_HIDE);
            pRight->ShowWindow(SW_HIDE);
            m_Indicators[r].ShowWindow(SW_HIDE);
            continue;
        }
        CRect rcLeft, rcRight;
        pLeft->GetWindowRect(&rcLeft);
        ScreenToClient(&rcLeft);
        pRight->GetWindowRect(&rcRight);
        ScreenToClient(&rcRight);
        rcLeft.right -= nGap;
        rcRight.left += nGap;
        pLeft->MoveWindow(&rcLeft, TRUE);
        pRight->MoveWindow(&rcRight, TRUE);
        const int cy = rcIndicator.Height();
        const CRect rcInd(rcLeft.right + 1, rcLeft.top + (rcLeft.Height() - cy) / 2, rcLeft.right + 1 + rcIndicator.Width(),
                          rcLeft.top + (rcLeft.Height() - cy) / 2 + cy);
        m_Indicators[r].MoveWindow(&rcInd, TRUE);
        pLeft->ShowWindow(SW_SHOW);
        pRight->ShowWindow(SW_SHOW);
        m_Indicators[r].ShowWindow(SW_SHOW);
        if (r == 0) {
            nTop = rcLeft.top;
            nIndicatorRight = rcInd.right;
        }
        // The last visible row leaves its bottom edge here, so the panel spans from the first row
        // to the last.
        nBottom = rcRight.bottom;
    }
    m_Lines.MoveWindow(nIndicatorRight + 1, nTop, rcPanel.Width(), nBottom - nTop, TRUE);
    m_Lines.ShowWindow(SW_SHOW);
}

void CMatchQuestionPage::WriteTexts()
{
    if (GetSafeHwnd() == nullptr)
        return;
    SetRedraw(FALSE);
    for (int r = 0; r < std::clamp(m_Data.m_nCount, 0, MATCH_MAX_PAIRS); ++r) {
        const int q = m_State.GetQuestionInRow(r);
        const int a = m_State.GetAnswerInRow(r);
        if (CWnd* pLeft = GetDlgItem(LeftId(r))) {
            pLeft->SetWindowText(m_Data.m_Questions[q].GetText());
            pLeft->EnableWindow(!m_State.IsAnswered(q) && !m_bLocked);
        }
        if (CWnd* pRight = GetDlgItem(RightId(r))) {
            pRight->SetWindowText(m_Data.m_Answers[a].GetText());
            // Answer i belongs to question i, so the question's answered state also decides for
            // the answer's button, in whatever row it stands.
            pRight->EnableWindow(!m_State.IsAnswered(a) && !m_bLocked);
        }
    }
    // Changes made with redraw off are not painted, so the whole page is invalidated afterwards.
    SetRedraw(TRUE);
    Invalidate(TRUE);
}

void CMatchQuestionPage::UpdateIndicators()
{
    if (GetSafeHwnd() == nullptr)
        return;
    for (int r = 0; r < MATCH_MAX_PAIRS; ++r) {
        const int q = m_State.GetQuestionInRow(r);
        int nState = CBlinkIndicator::FREE;
        if (r == m_State.GetSelectedRow())
            nState = CBlinkIndicator::SELECTED;
        else if (m_State.IsAnswered(q) || m_State.GetPairedAnswer(q) >= 0)
            nState = CBlinkIndicator::PAIRED;
        if (m_Indicators[r].GetState() != nState)
            m_Indicators[r].SetState(nState);
    }
    m_Lines.Invalidate(TRUE);
}

BOOL CMatchQuestionPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int nId = LOWORD(wParam);
    for (int r = 0; r < MATCH_MAX_PAIRS; ++r) {
        if (nId == LeftId(r)) {
            OnLeftClicked(r);
            return TRUE;
        }
        if (nId == RightId(r)) {
            OnRightClicked(r);
            return TRUE;
        }
    }
    return CQuestionPropertyPage::OnCommand(wParam, lParam);
}

int CMatchQuestionPage::OpenEditor()
{
    const auto& edit = GetQuestionServices().editMatching;
    if (!edit)
        return IDCANCEL;
    return CQuestionWindowSteps::RunEditor(m_pHolder, m_Data, edit, &m_bDeleteRequested, [this] {
        // Pairings made before the edit are dropped, as they may no longer fit the new data.
        // m_pHolder must be set here; both click handlers check it before they open the editor.
        m_State.Reset();
        m_State.Shuffle();
        m_Lines.m_bNeutral = TRUE;
        Layout();
        WriteTexts();
        UpdateIndicators();
        m_pHolder->InvalidateWithParent(TRUE);
    });
}

void CMatchQuestionPage::OnLeftClicked(int nRow)
{
    if (m_pHolder != nullptr && m_pHolder->IsWriterMode()) {
        OpenEditor();
        return;
    }
    if (m_bLocked)
        return;
    m_State.SelectQuestionRow(nRow);
    UpdateIndicators();
}

void CMatchQuestionPage::OnRightClicked(int nRow)
{
    if (m_pHolder != nullptr && m_pHolder->IsWriterMode()) {
        OpenEditor();
        return;
    }
    if (m_bLocked)
        return;
    // On a true result the lines leave black for green or red, the texts are written again to
    // disable answered buttons, and the score is stored. The indicators are updated either way.
    if (m_State.PairWithAnswerRow(nRow, m_Score)) {
        m_Lines.m_bNeutral = FALSE;
        WriteTexts();
        CScoreBinding::Store(m_Score, m_pBook);
    }
    UpdateIndicators();
}

void CMatchLinePanel::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(&rc, RGB(255, 255, 255));
    CPen right(PS_SOLID, m_nPenWidth, RGB(0, 255, 0));
    CPen wrong(PS_SOLID, m_nPenWidth, RGB(255, 0, 0));
    CPen neutral(PS_SOLID, m_nPenWidth, RGB(0, 0, 0));
    CPen* pOld = dc.SelectObject(&neutral);
    const CMatchState& state = m_Page.GetState();
    CRect rcPanel;
    GetWindowRect(&rcPanel);
    auto middleOf = [&](int nId) {
        CRect rcItem;
        if (CWnd* pItem = m_Page.GetDlgItem(nId))
            pItem->GetWindowRect(&rcItem);
        // Turns a button's screen position into a height within the panel. A button at top 300
        // with height 40, a panel at 280 and a pen of 3 give 300 + 20 - 280 - 1 + 1 = 40.
        return rcItem.top + rcItem.Height() / 2 - rcPanel.top - m_nPenWidth / 2 + 1;
    };
    for (int r = 0; r < MATCH_MAX_PAIRS && r < m_Page.GetData().m_nCount; ++r) {
        const int q = state.GetQuestionInRow(r);
        const int a = state.GetPairedAnswer(q);
        if (a < 0)
            continue;
        // Answers are shuffled, so the line ends at the row where the paired answer stands, not at
        // its index.
        const int nAnswerRow = state.GetRowOfAnswer(a);
        if (nAnswerRow < 0)
            continue;
        dc.SelectObject(m_bNeutral ? &neutral : m_Page.GetData().m_bCorrect[q] ? &right : &wrong);
        dc.MoveTo(m_nPenWidth, middleOf(CMatchQuestionPage::LeftId(r)));
        dc.LineTo(rc.Width() - m_nPenWidth, middleOf(CMatchQuestionPage::RightId(nAnswerRow)));
    }
    // The pens are destroyed before dc, and a pen must not be deleted while it is selected.
    dc.SelectObject(pOld);
}
