/*
 * Holds the data of a fill-in-the-blank question and moves it to and from a record. The answers
 * sit in numbered slots, each slot's variables being a base number plus the slot, and the first
 * empty text ends the list. Saving and loading both stop there, so the two halves of LoadSave have
 * to treat that slot alike.
 */
#include "questions/FibQuestionData.h"

#include "questions/QuestionVariables.h"
#include "store/DataChunk.h"
#include "store/model/QuestionScore.h"

CFibQuestionData::CFibQuestionData()
{
    m_Header.m_nKind = QUESTION_KIND_FIB;
    m_Header.m_strName = "Fill in the Blank";
    m_Answers[0].SetText("*");
    m_Answers[0].m_nType = ANSWER_INCORRECT;
    m_Answers[0].m_nPoints = 0;
    // The other slots are prepared as correct answers worth one point, though no text is set for
    // them here.
    for (int i = 1; i < FIB_ANSWER_COUNT; ++i) {
        m_Answers[i].m_nType = ANSWER_CORRECT;
        m_Answers[i].m_nPoints = 1;
    }
}

void CFibQuestionData::LoadSave(BOOL bSave, CDataChunk& chunk)
{
    m_Header.LoadSave(bSave, chunk);
    if (bSave) {
        chunk.SetInt(DC_DB_FIB_PASSWORD, m_bMasked);
        chunk.SetInt(DC_DB_FIB_WILDCARD, m_nParsing);
        for (int i = 0; i < FIB_ANSWER_COUNT; ++i) {
            CQuestionAnswer& answer = m_Answers[i];
            // These four values are written before the test for an empty text, so that the slot
            // ending the list is stored too. With texts in slots 0 to 2, slot 3 gets an empty
            // text, type, date and random id but no points or actions, and slots from 4 on are not
            // written at all.
            chunk.SetString(DC_DB_FIB_ANSWER0 + i, answer.GetText());
            chunk.SetInt(DC_DB_FIB_ANSWERTYPE0 + i, answer.m_nType);
            chunk.SetInt(DC_DB_FIB_ANSWER_DATE0 + i, answer.m_nDate);
            chunk.SetInt(DC_DB_FIB_ANSWER_RAND0 + i, answer.m_nRandomId);
            if (answer.GetText().IsEmpty())
                break;
            chunk.SetInt(DC_DB_FIB_POINTS0 + i, answer.m_nPoints);
            answer.SaveActions(chunk, DC_DB_FIB_ACTJMP0 + i, DC_DB_FIB_ACTFEED0 + i, DC_DB_FIB_ACTFEED2_0 + i);
        }
        return;
    }
    chunk.GetInt(DC_DB_FIB_PASSWORD, m_bMasked);
    chunk.GetInt(DC_DB_FIB_WILDCARD, m_nParsing);
    for (int i = 0; i < FIB_ANSWER_COUNT; ++i) {
        CQuestionAnswer& answer = m_Answers[i];
        CString strText;
        // A missing text and an empty one both end the list.
        if (!chunk.LookupString(DC_DB_FIB_ANSWER0 + i, strText) || strText.IsEmpty()) {
            // The object may hold answers from before this load; without clearing, their texts
            // would remain behind the new end. Only the texts are emptied, while points, types and
            // actions in these slots stay.
            for (int k = i; k < FIB_ANSWER_COUNT; ++k)
                m_Answers[k].SetText(CString());
            // The empty answer that ends the list is stored with its
            // identity; it keeps it, so that loading and saving again
            // gives the same record.
            chunk.GetInt(DC_DB_FIB_ANSWER_DATE0 + i, answer.m_nDate);
            chunk.GetInt(DC_DB_FIB_ANSWER_RAND0 + i, answer.m_nRandomId);
            break;
        }
        answer.SetText(strText);
        chunk.GetInt(DC_DB_FIB_POINTS0 + i, answer.m_nPoints);
        chunk.GetInt(DC_DB_FIB_ANSWERTYPE0 + i, answer.m_nType);
        chunk.GetInt(DC_DB_FIB_ANSWER_DATE0 + i, answer.m_nDate);
        chunk.GetInt(DC_DB_FIB_ANSWER_RAND0 + i, answer.m_nRandomId);
        answer.LoadActions(chunk, DC_DB_FIB_ACTJMP0 + i, DC_DB_FIB_ACTFEED0 + i, DC_DB_FIB_ACTFEED2_0 + i);
    }
}
