/*
 * Gives answers a printable type name and an identity, and stores their three actions as nested
 * records. The identity is set in the constructor, and a copied answer keeps it. SaveActions and
 * LoadActions must be called with the same ids in the same order, since the id alone ties a
 * sub-record to its action.
 */
#include "questions/QuestionAnswer.h"

#include "foundation/GlobalHelpers.h"
#include "questions/QuestionVariables.h"
#include "store/DataChunk.h"

#include <cstdio>
#include <ctime>
#include <memory>

void GetAnswerTypeName(int nType, char* pszBuffer, int nSize)
{
    if (pszBuffer == nullptr || nSize <= 0)
        return;
    switch (nType) {
    case ANSWER_INCORRECT:
        snprintf(pszBuffer, static_cast<size_t>(nSize), "%s", "Incorrect");
        break;
    case ANSWER_CORRECT:
        snprintf(pszBuffer, static_cast<size_t>(nSize), "%s", "Correct");
        break;
    case ANSWER_SURVEY:
        snprintf(pszBuffer, static_cast<size_t>(nSize), "%s", "Survey Choice");
        break;
    // A type without a name shows its number: type 3 gives "?: 3". The text is cut to fit nSize
    // and is terminated either way.
    default:
        snprintf(pszBuffer, static_cast<size_t>(nSize), "?: %i", nType);
        break;
    }
}

CString GetAnswerTypeName(int nType)
{
    char sz[32];
    GetAnswerTypeName(nType, sz, sizeof sz);
    return CString(sz);
}

CQuestionAnswer::CQuestionAnswer()
    : m_nDate(static_cast<int>(time(nullptr))), m_nRandomId(RandomNumber(-1))
{
}

CString CQuestionAnswer::GetIdText() const
{
    char sz[24];
    // Both numbers are padded to eight digits, so the text has 16 characters: date 1 and random id
    // 255 give "00000001000000FF".
    snprintf(sz, sizeof sz, "%08X%08X", static_cast<unsigned>(m_nDate), static_cast<unsigned>(m_nRandomId));
    return CString(sz);
}

void CQuestionAnswer::SaveActions(CDataChunk& chunk, int nJumpId, int nFeedback1Id, int nFeedback2Id)
{
    const struct {
        int nId;
        // Both feedbacks are written under the same record name; their ids keep them apart.
        const char* pszName;
        CFunctionAction* pAction;
    } actions[] = {{nJumpId, ACTION_RECORD_JUMP, &m_JumpAction},
                   {nFeedback1Id, ACTION_RECORD_FEEDBACK, &m_Feedback1},
                   {nFeedback2Id, ACTION_RECORD_FEEDBACK, &m_Feedback2}};
    for (const auto& action : actions) {
        CDataChunk sub;
        sub.SetName(action.pszName);
        action.pAction->UpdateDataChunk(TRUE, &sub);
        chunk.SetDataChunk(action.nId, &sub);
    }
}

void CQuestionAnswer::LoadActions(CDataChunk& chunk, int nJumpId, int nFeedback1Id, int nFeedback2Id)
{
    const struct {
        int nId;
        CFunctionAction* pAction;
    } actions[] = {{nJumpId, &m_JumpAction}, {nFeedback1Id, &m_Feedback1}, {nFeedback2Id, &m_Feedback2}};
    for (const auto& action : actions) {
        // The returned sub-record is owned here and freed on each round. An action without one
        // keeps what it held before the load.
        std::unique_ptr<CDataChunk> pSub(chunk.GetSubChunk(action.nId));
        if (pSub)
            action.pAction->UpdateDataChunk(FALSE, pSub.get());
    }
}
