/*
 * Fills a new matching question with numbered sample pairs and moves it to and from a record
 * chunk. One LoadSave serves both directions, and pair i uses each base key plus i. An empty
 * question text ends the pairs for both sides; m_bCorrect is not stored.
 */
#include "questions/MatchQuestionData.h"

#include "foundation/GlobalHelpers.h"
#include "store/DataChunk.h"
#include "store/model/QuestionScore.h"

#include <algorithm>

CMatchQuestionData::CMatchQuestionData()
{
    m_Header.m_nKind = QUESTION_KIND_MATCH;
    m_Header.m_strName = "Matching";
    for (int i = 0; i < MATCH_MAX_PAIRS; ++i) {
        const CString strNumber = NumberToWords(static_cast<UINT>(i + 1));
        m_Questions[i].SetText(CString("Question ") + strNumber);
        m_Answers[i].SetText(CString("Answer ") + strNumber);
        for (CQuestionAnswer* p : {&m_Questions[i], &m_Answers[i]}) {
            p->m_nPoints = 1;
            p->m_nType = ANSWER_CORRECT;
        }
    }
}

void CMatchQuestionData::LoadSave(BOOL bSave, CDataChunk& chunk)
{
    m_Header.LoadSave(bSave, chunk);
    if (bSave) {
        chunk.SetInt(DC_MATCH_SHUFFLE, m_bShuffleQuestions);
        chunk.SetInt(DC_MATCH_COUNT, m_nCount);
        for (int i = 0; i < m_nCount && i < MATCH_MAX_PAIRS; ++i) {
            chunk.SetString(DC_MATCH_QUESTION0 + i, m_Questions[i].GetText());
            // The empty text is already written, so the reader stops at the same pair. With count
            // 5 and question 2 empty, key 203202 gets the empty text, the count stays 5, and
            // reading turns questions 2 to 23 into "?".
            if (m_Questions[i].GetText().IsEmpty())
                break;
            chunk.SetString(DC_MATCH_ANSWER0 + i, m_Answers[i].GetText());
            chunk.SetInt(DC_MATCH_POINTS0 + i, m_Answers[i].m_nPoints);
            chunk.SetInt(DC_MATCH_DATE0 + i, m_Answers[i].m_nDate);
            chunk.SetInt(DC_MATCH_RAND0 + i, m_Answers[i].m_nRandomId);
        }
        return;
    }
    chunk.GetInt(DC_MATCH_SHUFFLE, m_bShuffleQuestions);
    chunk.GetInt(DC_MATCH_COUNT, m_nCount);
    // Caps the count at the array size; zero or less passes and just skips the loop.
    m_nCount = std::min(m_nCount, MATCH_MAX_PAIRS);
    for (int i = 0; i < m_nCount; ++i) {
        CString strText;
        if (!chunk.LookupString(DC_MATCH_QUESTION0 + i, strText) || strText.IsEmpty()) {
            for (int k = i; k < MATCH_MAX_PAIRS; ++k)
                m_Questions[k].SetText("?");
            break;
        }
        m_Questions[i].SetText(strText);
        if (!chunk.LookupString(DC_MATCH_ANSWER0 + i, strText) || strText.IsEmpty()) {
            for (int k = i; k < MATCH_MAX_PAIRS; ++k)
                m_Answers[k].SetText("?");
            break;
        }
        m_Answers[i].SetText(strText);
        chunk.GetInt(DC_MATCH_POINTS0 + i, m_Answers[i].m_nPoints);
        chunk.GetInt(DC_MATCH_DATE0 + i, m_Answers[i].m_nDate);
        chunk.GetInt(DC_MATCH_RAND0 + i, m_Answers[i].m_nRandomId);
    }
}
