/*
 * Fills, adapts and stores the data of a multiple-choice family question. A new question gets
 * general defaults from the constructor and then the changes for its style, which rely on those
 * defaults being in place. Loading and saving go through one method that uses the same keys both
 * ways, with the header first and then the answers up to the count.
 */
#include "questions/McQuestionData.h"

#include "foundation/GlobalHelpers.h"
#include "questions/QuestionVariables.h"
#include "store/DataChunk.h"
#include "store/model/QuestionScore.h"

#include <algorithm>

namespace {
CString Numbered(const char* pszPrefix, int n)
{
    CString s;
    s.Format("%s%d", pszPrefix, n);
    return s;
}
} // namespace

// All 24 slots get a text, not just those in use, so an answer brought in by a higher count is not
// blank. Only the first is correct and worth a point.
CMcQuestionData::CMcQuestionData()
{
    m_Header.m_nKind = QUESTION_KIND_MC;
    m_Header.m_strName = "Multiple Choice";
    for (int i = 0; i < MC_MAX_ANSWERS; ++i) {
        m_Answers[i].SetText(CString("Answer Number ") + NumberToWords(static_cast<UINT>(i + 1)));
        m_Answers[i].m_nType = i == 0 ? ANSWER_CORRECT : ANSWER_INCORRECT;
        m_Answers[i].m_nPoints = i == 0 ? 1 : 0;
    }
}

// Meant for freshly constructed data, as it leaves points alone and sets types only for the
// ordered style. True/false thus has "True" as the correct answer with 1 point and "False" as
// incorrect with 0, straight from the constructor.
void CMcQuestionData::ApplyStyleDefaults(int nStyle)
{
    m_Header.m_bTransparent = 1;
    m_nStyle = nStyle;
    m_nColumns = 1;
    switch (nStyle) {
    case MC_STYLE_TRUE_FALSE:
        m_nAnswerCount = 2;
        m_Answers[0].SetText("True");
        m_Answers[1].SetText("False");
        break;
    case MC_STYLE_ORDERED:
        m_nAnswerCount = 4;
        for (int i = 0; i < 4; ++i) {
            // In an ordered question no answer is wrong in itself; the click is judged by its
            // position.
            m_Answers[i].m_nType = ANSWER_CORRECT;
            m_Answers[i].SetText(Numbered("Ordered Answer #", i + 1));
        }
        break;
    case MC_STYLE_MULTIPLE_MULTIPLE:
        m_nAnswerCount = 4;
        m_Header.m_nRetryFormula = RETRY_POINTS_FULL;
        for (int i = 0; i < 4; ++i)
            m_Answers[i].SetText(Numbered("MMC Answer #", i + 1));
        break;
    default:
        m_nAnswerCount = 4;
        break;
    }
}

void CMcQuestionData::LoadSave(BOOL bSave, CDataChunk& chunk)
{
    m_Header.LoadSave(bSave, chunk);
    if (bSave) {
        chunk.SetInt(DC_DB_MC_COLUMNS, m_nColumns);
        chunk.SetInt(DC_DB_MC_ANSWERS, m_nAnswerCount);
        chunk.SetInt(DC_DB_MC_ORDERED, m_bOrdered);
        chunk.SetInt(DC_DB_MC_RANDOMIZED, m_bRandomized);
        chunk.SetInt(DC_DB_MC_TYPE, m_nStyle);
        // Each answer uses the base key plus its index, so answer 3 has its text under
        // DC_MC_ANSWER0 + 3. The count is not clamped when saving, hence the second limit, which
        // keeps the loop inside the array.
        for (int i = 0; i < m_nAnswerCount && i < MC_MAX_ANSWERS; ++i) {
            CQuestionAnswer& answer = m_Answers[i];
            chunk.SetString(DC_MC_ANSWER0 + i, answer.GetText());
            chunk.SetInt(DC_DB_MC_BTN_POINTS + i, answer.m_nPoints);
            chunk.SetInt(DC_DB_MC_ANSWER_TYPE + i, answer.m_nType);
            chunk.SetInt(DC_DB_MC_ANSWER_DATE + i, answer.m_nDate);
            chunk.SetInt(DC_DB_MC_ANSWER_RAND + i, answer.m_nRandomId);
            answer.SaveActions(chunk, DC_DB_MC_ACTJMP + i, DC_DB_MC_ACTFEED1 + i, DC_DB_MC_ACTFEED2 + i);
        }
        return;
    }
    chunk.GetInt(DC_DB_MC_COLUMNS, m_nColumns);
    chunk.GetInt(DC_DB_MC_ANSWERS, m_nAnswerCount);
    chunk.GetInt(DC_DB_MC_ORDERED, m_bOrdered);
    chunk.GetInt(DC_DB_MC_RANDOMIZED, m_bRandomized);
    chunk.GetInt(DC_DB_MC_TYPE, m_nStyle);
    // A damaged record cannot ask for more answers or columns than there are.
    m_nAnswerCount = std::clamp(m_nAnswerCount, 0, MC_MAX_ANSWERS);
    // The lower limit is 1 because the editor selects the list entry m_nColumns - 1.
    m_nColumns = std::clamp(m_nColumns, 1, MC_MAX_ANSWERS);
    for (int i = 0; i < m_nAnswerCount; ++i) {
        CQuestionAnswer& answer = m_Answers[i];
        CString strText;
        // A missing text becomes empty; otherwise the default text from the constructor would show
        // up as if it had been stored.
        answer.SetText(chunk.LookupString(DC_MC_ANSWER0 + i, strText) ? strText : CString());
        chunk.GetInt(DC_DB_MC_BTN_POINTS + i, answer.m_nPoints);
        chunk.GetInt(DC_DB_MC_ANSWER_TYPE + i, answer.m_nType);
        chunk.GetInt(DC_DB_MC_ANSWER_DATE + i, answer.m_nDate);
        chunk.GetInt(DC_DB_MC_ANSWER_RAND + i, answer.m_nRandomId);
        answer.LoadActions(chunk, DC_DB_MC_ACTJMP + i, DC_DB_MC_ACTFEED1 + i, DC_DB_MC_ACTFEED2 + i);
    }
}
