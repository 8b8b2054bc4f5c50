/*
 * Remembers pages to come back to as a last-in, first-out list and turns an entry into a jump
 * request on the view passed in.
 */
#include "store/PageStack.h"

#include "platform/core/Modal.h"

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

BOOL CPageStack::DoReturn(CPageJumpTarget* pView, int bPost)
{
    if (!pView)
        return 0;
    if (IsEmpty()) {
        AfxMessageBox("DoReturn: Page Stack is Empty.", MB_OK | MB_ICONSTOP);
        return 0;
    }
    // Taken off before the request, so the next DoReturn goes one page further back.
    PageStackEntry entry = Pop();
    pView->RequestJump(JUMP_GO_TO_PAGE, entry.PageGuid, entry.strBookName, entry.nBookId, 0);
    if (bPost == 1)
        pView->PostJumpCommand();
    return 1;
}

BOOL CPageStack::ReturnToBottom(CPageJumpTarget* pView, int bPost)
{
    if (!pView || IsEmpty())
        return 0;
    // Only read here: unlike DoReturn, the jump to the oldest entry leaves the stack as it was.
    const PageStackEntry& entry = GetHead();
    pView->RequestJump(JUMP_GO_TO_PAGE, entry.PageGuid, entry.strBookName, entry.nBookId, 0);
    if (bPost == 1)
        pView->PostJumpCommand();
    return 1;
}
