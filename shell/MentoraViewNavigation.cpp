// CMentoraView, navigation: first, last, next and previous page within the
// scope of the page history, crossing books, and the queued page jumps.
#include "shell/MentoraView.h"

#include "foundation/ui/AppMessageBox.h"
#include "platform/core/StringArray.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WindowApi.h"
#include "platform/web/WebBrowser.h"
#include "shell/ProgramMode.h"
#include "store/PmtStore.h"
#include "store/model/ModelServices.h"
#include "store/model/Page.h"

#include <memory>

// Turns page keys, navigation commands and queued jumps into page changes. Next and Previous act
// by the current scope, which decides whether they move on, cross into another book, return
// through the page history or finish a test. A jump takes two steps: RequestJump fills the single
// slot m_Jump, and a posted ID_EXECUTE_JUMP later has ExecutePendingJump empty it and change the
// page. Jumps that are to be returned from push the place they leave onto m_PageStack, whose
// entries also carry a scope.
void CMentoraView::MapNavigationCommands()
{
    MapCommand(ID_EXECUTE_JUMP, &CMentoraView::OnExecuteJump);
    MapCommand(ID_FIRST_PAGE, &CMentoraView::OnFirstPage);
    MapCommand(ID_NEXT_PAGE_CMD, &CMentoraView::OnNextPage);
    MapCommand(ID_PREV_PAGE_CMD, &CMentoraView::OnPrevPage);
    MapCommand(ID_LAST_PAGE, &CMentoraView::OnLastPage);
    MapUpdateCommandUI(ID_NEXT_PAGE_CMD, &CMentoraView::OnUpdateNextPage);
    MapUpdateCommandUI(ID_PREV_PAGE_CMD, &CMentoraView::OnUpdatePrevPage);
}

// Zero means the key turns no page; TranslatePageKey relies on that to let other keys through.
UINT CMentoraView::PageKeyCommand(UINT nKey)
{
    switch (nKey) {
    case VK_NEXT:
    case VK_RIGHT:
    case VK_DOWN:
        return ID_NEXT_PAGE_CMD;
    case VK_PRIOR:
    case VK_LEFT:
    case VK_UP:
        return ID_PREV_PAGE_CMD;
    case VK_HOME:
        return ID_FIRST_PAGE;
    case VK_END:
        return ID_LAST_PAGE;
    default:
        return 0;
    }
}

// TRUE means the key is used up and must not be dispatched further. In Writer mode the keys are
// left alone, since the author needs them for editing.
BOOL CMentoraView::TranslatePageKey(const MSG* pMsg)
{
    if (!pMsg || pMsg->message != WM_KEYDOWN || !m_hWnd || IsWriterMode())
        return FALSE;
    const UINT nCommand = PageKeyCommand(static_cast<UINT>(pMsg->wParam));
    if (nCommand == 0)
        return FALSE;
    // The high bit of GetKeyState is set while the key is held down, so a combination such as
    // Alt+Left or Ctrl+End is never taken for a plain page key.
    for (int nModifier : {VK_SHIFT, VK_CONTROL, VK_MENU})
        if (GetKeyState(nModifier) & 0x8000)
            return FALSE;
    // Only keys meant for the course's window: the view, its page elements
    // or the main window itself, never a dialog's.
    CFrameWnd* pFrame = GetParentFrame();
    CWnd* pTarget = CWnd::FromHandle(pMsg->hwnd);
    // A modal dialog normally disables its owner, so a disabled frame means the key belongs
    // elsewhere.
    if (!pFrame || !pTarget || !pFrame->IsWindowEnabled())
        return FALSE;
    if (pTarget != this && pTarget != pFrame && !IsChild(pTarget))
        return FALSE;
    // A page element that takes the key itself (a list, a text being
    // scrolled) keeps it. An edit box (a typed answer) keeps every page
    // key, wherever its caret stands: the arrows, Home and End move the
    // caret and Page Up and Page Down do nothing there, so no key turns the
    // page away from an answer being typed.
    if (pTarget != this && pTarget != pFrame) {
        if (pTarget->GetClassName().CompareNoCase("EDIT") == 0)
            return FALSE;
        // The control is asked about this very message, so it may answer differently from key to
        // key. Any one of the three flags is enough for it to keep the key.
        const LRESULT nCode = pTarget->SendMessage(WM_GETDLGCODE, pMsg->wParam, reinterpret_cast<LPARAM>(pMsg));
        if (nCode & (DLGC_WANTARROWS | DLGC_WANTALLKEYS | DLGC_WANTCHARS))
            return FALSE;
    }
    // Through the frame, so the command's enable rule decides as it does
    // for the toolbar button.
    pFrame->SendMessage(WM_COMMAND, MAKEWPARAM(nCommand, 1), 0);
    // The key counts as used even if the frame finds the command disabled, for instance Page Down
    // on the last page of the course.
    return TRUE;
}

// Moves the focus to the view when a mouse button goes down outside the web page that holds it, so
// that page keys reach the view again. Presses inside the browser, or outside the view altogether,
// change nothing.
void CMentoraView::TakeKeyboardFromWebPage(const MSG* pMsg)
{
    if (!pMsg || !m_hWnd ||
        (pMsg->message != WM_LBUTTONDOWN && pMsg->message != WM_RBUTTONDOWN && pMsg->message != WM_MBUTTONDOWN))
        return;
    auto* pPage = dynamic_cast<CWebBrowser*>(CWnd::GetFocus());
    CWnd* pPressed = CWnd::FromHandle(pMsg->hwnd);
    if (!pPage || !pPressed || !IsChild(pPage))
        return;
    if (pPressed == pPage || pPage->IsChild(pPressed))
        return;
    if (pPressed != this && !IsChild(pPressed))
        return;
    SetFocus();
}

// Authors always page through the whole course, whatever the history holds. For readers the page
// history answers, with m_nDefaultScope handed to it as the default.
int CMentoraView::CurrentScope() const
{
    if (IsWriterMode())
        return SCOPE_COURSE;
    return m_PageStack.Peek(m_nDefaultScope);
}

void CMentoraView::DoReturn()
{
    ReturnThroughPageStack();
}

void CMentoraView::ReturnThroughPageStack()
{
    // The history gives up its entry only for a page change that is made.
    if (!MayLeavePage())
        return;
    // The page history reaches the view through the model's services.
    ModelServices services = GetModelServices();
    // This is a local copy of the services with just the two jump entries replaced, so the
    // history's return goes through the same slot and posted command as other jumps.
    services.requestJump = [this](int nKind, const CGuidValue& pageGuid, const CString& name, int nBookId,
                                  int nScope) { return RequestJump(nKind, pageGuid, name, nBookId, nScope); };
    services.postJumpCommand = [this] { PostJumpCommand(); };
    const ModelServicesInstaller view(services);
    m_PageStack.DoReturn(1);
}

void CMentoraView::OnFirstPage()
{
    // Without a book there is no page to show, so the old one is removed; the other navigation
    // commands simply do nothing in that case.
    if (!m_pCurrentBook) {
        DeleteCurrentPage();
        CWnd::Invalidate();
        return;
    }
    GoToPage(0);
}

void CMentoraView::OnLastPage()
{
    if (!m_pCurrentBook)
        return;
    const int nLast = m_pCurrentBook->GetLastPage(1);
    if (nLast != -1)
        GoToPage(nLast);
}

void CMentoraView::OnNextPage()
{
    NextPage(0, 1);
}

// Returns 0 when the way on ends: no further book, a refused or disallowed crossing, a book or
// chapter scope that returned, or the end of a test. With no book it returns 1. bAsk and
// bAllowCrossing matter only in Writer mode, and bAsk set to 1 takes precedence. OnNextPage passes
// 0 and 1, so it crosses without a question; SpellCheckBook passes 0 and 0, so it stays in its
// book.
int CMentoraView::NextPage(int bAsk, int bAllowCrossing)
{
    if (!m_pCurrentBook)
        return 1;
    switch (CurrentScope()) {
    case SCOPE_COURSE: {
        int nNext = m_pCurrentBook->GetNextPage(1);
        if (nNext == -1) {
            CNavObjBase* next = m_Course.GetNextBookWithPages(1);
            if (!next)
                return 0;
            if (IsWriterMode()) {
                if (bAsk == 1) {
                    if (AppMessageBox("Advance To Next Book?", MB_OKCANCEL | MB_ICONQUESTION, "BookAdvanceNext") ==
                        IDCANCEL)
                        return 0;
                } else if (bAllowCrossing == 0) {
                    return 0;
                }
            }
            SetCurrentBook(next);
            // The index must come from the new book, since the old one gave -1.
            nNext = next->GetFirstPage(1);
        }
        GoToPage(nNext);
        break;
    }
    case SCOPE_BOOK: {
        const int nNext = m_pCurrentBook->GetNextPage(1);
        if (nNext == -1) {
            DoReturn();
            return 0;
        }
        GoToPage(nNext);
        break;
    }
    case SCOPE_CHAPTER: {
        const int nNext = m_pCurrentBook->GetNextPage(1);
        // The first page of the next chapter already lies outside the scope. With chapters
        // starting at pages 0 and 4, Next on page 3 finds 4 and returns through the history
        // instead of showing it.
        if (nNext == -1 || m_pCurrentBook->IsChapterStart(nNext) == 1) {
            DoReturn();
            return 0;
        }
        GoToPage(nNext);
        break;
    }
    case SCOPE_PAGE:
        DoReturn();
        break;
    case SCOPE_TEST: {
        const int nNext = m_pCurrentBook->GetNextPage(1);
        if (nNext != -1) {
            GoToPage(nNext);
            break;
        }
        // Past the last page the reader may still decline and stay in the test; the result is 0
        // either way, as no page was turned.
        if (ConfirmLeaveTest() == 1)
            FinishTest(0);
        return 0;
    }
    case SCOPE_END_OF_TEST:
        FinishTest(0);
        break;
    default:
        break;
    }
    return 1;
}

// Works by scope as NextPage does, but has no caller's flags: an author is asked before each
// crossing into another book. At the very start of the course it does nothing.
void CMentoraView::OnPrevPage()
{
    if (!m_pCurrentBook)
        return;
    switch (CurrentScope()) {
    case SCOPE_COURSE: {
        int nPrev = m_pCurrentBook->GetPrevPage(1);
        if (nPrev == -1) {
            CNavObjBase* prev = m_Course.GetPrevBookWithPages(1);
            if (!prev)
                return;
            if (IsWriterMode() &&
                AppMessageBox("Advance To Previous Book?", MB_OKCANCEL | MB_ICONQUESTION, "BookAdvancePrev") ==
                    IDCANCEL)
                return;
            SetCurrentBook(prev);
            // Paging back enters the earlier book at its end, so the pages keep running in reverse
            // order.
            nPrev = prev->GetLastPage(1);
        }
        GoToPage(nPrev);
        break;
    }
    case SCOPE_BOOK: {
        const int nPrev = m_pCurrentBook->GetPrevPage(1);
        if (nPrev == -1)
            DoReturn();
        else
            GoToPage(nPrev);
        break;
    }
    case SCOPE_CHAPTER: {
        const int nPrev = m_pCurrentBook->GetPrevPage(1);
        if (nPrev == -1 || m_pCurrentBook->IsChapterStart(nPrev) == 1)
            DoReturn();
        else
            GoToPage(nPrev);
        break;
    }
    case SCOPE_PAGE:
        DoReturn();
        break;
    case SCOPE_TEST: {
        const int nPrev = m_pCurrentBook->GetPrevPage(1);
        if (nPrev != -1)
            GoToPage(nPrev);
        else if (ConfirmLeaveTest() == 1)
            FinishTest(0);
        break;
    }
    case SCOPE_END_OF_TEST:
        FinishTest(0);
        break;
    default:
        break;
    }
}

void CMentoraView::OnUpdateNextPage(CCmdUI* pCmdUI)
{
    if (!m_pCurrentBook) {
        pCmdUI->Enable(FALSE);
        return;
    }
    const int bSkipHidden = IsWriterMode() ? 0 : 1;
    // The button goes dead only at the true end of the course. With an entry in the history, or in
    // a narrower scope, Next still has something to do: return or finish the test.
    const BOOL bAtEnd = m_PageStack.IsEmpty() && CurrentScope() == SCOPE_COURSE &&
                        m_pCurrentBook->GetNextPage(bSkipHidden) == -1 &&
                        m_Course.GetNextBookWithPages(bSkipHidden) == nullptr;
    pCmdUI->Enable(!bAtEnd);
}

void CMentoraView::OnUpdatePrevPage(CCmdUI* pCmdUI)
{
    if (!m_pCurrentBook) {
        pCmdUI->Enable(FALSE);
        return;
    }
    const int bSkipHidden = IsWriterMode() ? 0 : 1;
    const BOOL bAtStart = m_PageStack.IsEmpty() && CurrentScope() == SCOPE_COURSE &&
                          m_pCurrentBook->GetPrevPage(bSkipHidden) == -1 &&
                          m_Course.GetPrevBookWithPages(bSkipHidden) == nullptr;
    pCmdUI->Enable(!bAtStart);
}

// There is one slot, not a queue: while a jump waits, later requests are refused with 0 and the
// first one stands. The caller must also have PostJumpCommand called, or the slot stays filled.
BOOL CMentoraView::RequestJump(int nKind, const CGuidValue& pageGuid, const CString& name, int nBookId, int nScope)
{
    if (m_Jump.bPending)
        return 0;
    m_Jump.bPending = 1;
    m_Jump.nKind = nKind;
    m_Jump.nBookId = nBookId;
    m_Jump.PageGuid = pageGuid;
    m_Jump.nScope = nScope;
    m_Jump.strName = name;
    return 1;
}

void CMentoraView::PostJumpCommand()
{
    // Posted rather than sent, so the handler or page action that asked for the jump finishes
    // before the page under it is changed.
    PostMessage(WM_COMMAND, ID_EXECUTE_JUMP, reinterpret_cast<LPARAM>(m_hWnd));
}

BOOL CMentoraView::PostViewCommand(UINT nCommandId)
{
    if (!m_hWnd)
        return FALSE;
    PostMessage(WM_COMMAND, nCommandId, 0);
    return TRUE;
}

BOOL CMentoraView::PostMainWindowCommand(UINT nCommandId)
{
    CWnd* pMain = AfxGetMainWnd();
    if (!pMain || !pMain->GetSafeHwnd())
        return FALSE;
    pMain->PostMessage(WM_COMMAND, nCommandId, 0);
    return TRUE;
}

// Gives an empty string when the page is not in the course.
CString CMentoraView::GetPageDisplayName(int nBookId, const CGuidValue& pageGuid) const
{
    int nIndex = -1;
    CNavObjBase* pBook = m_Course.FindPageByGuid(nBookId, pageGuid, nIndex);
    return pBook ? pBook->GetPageName(nIndex) : CString();
}

BOOL CMentoraView::HasPage(int nBookId, const CGuidValue& pageGuid) const
{
    int nIndex = -1;
    return m_Course.FindPageByGuid(nBookId, pageGuid, nIndex) != nullptr;
}

void CMentoraView::OnExecuteJump()
{
    // Copied first, because ExecutePendingJump clears the slot and the checks below still need the
    // kind and the page.
    const PendingJump jump = m_Jump;
    if (ExecutePendingJump() != 0 || !jump.bPending || jump.nKind == JUMP_START_TEST || jump.nKind == JUMP_RETURN)
        return;
    // A jump whose page was deleted after it was made: the reader hears so
    // and stays where they are, rather than wondering why nothing happened.
    if (!HasPage(jump.nBookId, jump.PageGuid))
        AfxMessageBox("The page this jump leads to is no longer part of the course.", MB_OK | MB_ICONEXCLAMATION);
}

// Returns 0 when a waiting jump was not made: the page may not be left, the test did not begin or
// the target was not found. An empty slot and a return through the history both give 1.
int CMentoraView::ExecutePendingJump()
{
    if (!m_Jump.bPending)
        return 1;
    const PendingJump jump = m_Jump;
    // Cleared before anything else, since the return below may request a jump of its own, which
    // RequestJump would refuse while this one was pending. A jump that fails later is therefore
    // dropped, not retried.
    m_Jump.bPending = 0;

    if (jump.nKind == JUMP_RETURN) {
        ReturnThroughPageStack();
        return 1;
    }
    // Before a test starts or the history grows: the shown page is left
    // only when its changes are kept.
    if (!MayLeavePage())
        return 0;

    CNavObjBase* target = nullptr;
    int nTarget = -1;
    if (jump.nKind == JUMP_START_TEST) {
        CString strTitle;
        // The pointer owns the test book until release() below, so a test that does not begin
        // deletes it and the course never lists it.
        std::unique_ptr<CNavObjBase> book(m_Course.BuildTestBook(jump.strName, m_pStore, strTitle));
        if (!book) {
            AfxMessageBox("Can't start configured test.", MB_OK | MB_ICONERROR);
        } else {
            m_Course.ClearAllScores();
            CStringArray userFields;
            if (BeginTest(strTitle, userFields, book->m_bRestrictUsers) != 1)
                return 0;
            // The questions are collected and the score list gets its fields, title and file name
            // before StartTest is called on it.
            book->CollectQuestions();
            CScoreList& scores = book->GetScoreList();
            scores.m_arrFields.clear();
            for (int i = 0; i < userFields.GetSize(); ++i)
                scores.m_arrFields.push_back(userFields[i]);
            scores.m_strTitle = strTitle;
            scores.m_strFileName = jump.strName;
            scores.StartTest();
            target = book.release();
            m_Course.Add(target);
            nTarget = 0;
        }
    } else {
        target = m_Course.FindPageByGuid(jump.nBookId, jump.PageGuid, nTarget);
    }
    if (!target || nTarget == -1)
        return 0;

    // An author's book is saved while m_pCurrentBook still points to it; SetCurrentBook below
    // replaces it.
    if (m_pCurrentBook && IsWriterMode() && m_pStore && !m_pStore->IsReadOnly())
        m_pCurrentBook->Save(0);
    switch (jump.nKind) {
    case JUMP_GO_TO_PAGE:
        SetCurrentBook(target);
        GoToPage(nTarget);
        break;
    case JUMP_GO_AND_PUSH:
    case JUMP_START_TEST:
        if (m_pCurrentBook) {
            // The entry records the place being left, so it must be filled before SetCurrentBook.
            // Its scope is the jump's own and governs paging at the destination: after a jump with
            // SCOPE_PAGE, a reader's Next returns here instead of moving on.
            PageStackEntry entry;
            entry.strBookName = m_pCurrentBook->GetName();
            entry.nBookId = m_pCurrentBook->GetBookId();
            entry.PageGuid = m_pCurrentBook->GetPageGuid(m_pCurrentBook->GetCurrentPage());
            entry.nScope = jump.nScope;
            m_PageStack.Push(entry);
        }
        SetCurrentBook(target);
        GoToPage(nTarget);
        break;
    default:
        break;
    }
    return 1;
}
