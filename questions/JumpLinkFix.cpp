/*
 * Replaces an action's jump target with a page GUID, looked up in the book by the tag kept in a
 * sub-record.
 */
#include "questions/JumpLinkFix.h"

#include "questions/QuestionVariables.h"
#include "store/DataChunk.h"
#include "store/model/NavObjBase.h"
#include "store/model/Page.h"
#include "text/FunctionAction.h"

#include <memory>

BOOL FixJumpLink(CDataChunk& record, int nSubId, CNavObjBase& book, CFunctionAction& action)
{
    // A copy of the sub-record; the element's record keeps its own.
    std::unique_ptr<CDataChunk> pLink(record.GetSubChunk(nSubId));
    if (!pLink)
        return FALSE;
    int nTag = 0;
    if (!pLink->GetInt(PAGE_HARD_ID, nTag) || nTag == -1)
        return FALSE;
    int nScope = 3;
    pLink->GetInt(DC_PAGE_HARD_ID_SCOPE, nScope);
    // The changes are made in a copy, so fields not named here carry over and action is replaced
    // in one step.
    CFunctionAction fixed = action;
    fixed.m_nJumpBookId = book.GetBookId();
    fixed.m_strJumpName = book.GetName();
    fixed.m_nReturnScope = nScope;
    fixed.m_JumpPageGuid = book.GetPageGuidByTag(nTag);
    action = fixed;
    return TRUE;
}
