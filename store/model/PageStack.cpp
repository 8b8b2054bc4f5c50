/*
 * Keeps the jump history on a list whose tail is the newest entry and whose head is the oldest,
 * and returns to either end by handing that entry's page and book to the callbacks of the model
 * services.
 */
#include "store/model/PageStack.h"

#include "platform/core/Modal.h"
#include "store/model/ModelServices.h"

BOOL CPageStack::Push(PageStackEntry entry)
{
    AddTail(entry);
    return 1;
}

int CPageStack::Peek(int nDefaultScope) const
{
    return IsEmpty() ? nDefaultScope : GetTail().nScope;
}

PageStackEntry CPageStack::Pop()
{
    return RemoveTail();
}

void CPageStack::Clear()
{
    if (!IsEmpty())
        RemoveAll();
}

BOOL CPageStack::DoReturn(int bPost)
{
    const ModelServices& view = GetModelServices();
    // Tested before the pop, so that without a jump callback the history keeps its entry.
    if (!view.requestJump)
        return 0;
    if (IsEmpty()) {
        AfxMessageBox("DoReturn: Page Stack is Empty.", MB_OK | MB_ICONSTOP);
        return 0;
    }
    PageStackEntry entry = Pop();
    view.requestJump(JUMP_GO_TO_PAGE, entry.PageGuid, entry.strBookName, entry.nBookId, 0);
    // Just the value 1 posts; other nonzero values do not.
    if (bPost == 1 && view.postJumpCommand)
        view.postJumpCommand();
    return 1;
}

BOOL CPageStack::ReturnToBottom(int bPost)
{
    const ModelServices& view = GetModelServices();
    if (!view.requestJump || IsEmpty())
        return 0;
    const PageStackEntry& entry = GetHead();
    view.requestJump(JUMP_GO_TO_PAGE, entry.PageGuid, entry.strBookName, entry.nBookId, 0);
    if (bPost == 1 && view.postJumpCommand)
        view.postJumpCommand();
    return 1;
}
