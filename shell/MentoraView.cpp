#include "shell/MentoraView.h"
#include "foundation/ShownName.h"

#include "foundation/ui/EditingMarks.h"
#include "foundation/ui/AppMessageBox.h"
#include "foundation/RegistrySettings.h"
#include "foundation/ThreadPriorityGuard.h"
#include "foundation/ui/WindowHelpers.h"
#include "foundation/ZyntraceClient.h"
#include "platform/core/ErrorCodes.h"
#include "platform/core/Modal.h"
#include "platform/core/Path.h"
#include "platform/gdi/DC.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowCapture.h"
#include "shell/EnterPasswordDlg.h"
#include "shell/HeldMessages.h"
#include "shell/MainFrame.h"
#include "shell/MentoraApp.h"
#include "shell/MentoraDoc.h"
#include "shell/ProgramMode.h"
#include "store/model/ModelServices.h"
#include "foundation/ZyntraceClient.h"
#include "store/AppFile.h"
#include "store/AppendedFileReader.h"
#include "store/ui/CopyProgressDlg.h"
#include "store/PmtStore.h"
#include "store/PmtSubFile.h"
#include "store/model/Page.h"
#include "store/model/PageTransition.h"
#include "text/Editor.h"
#include "text/EditorElement.h"
#include "store/model/TextCommandTarget.h"
#include "media/PageTransitionSettings.h"
#include "platform/ui/ClientDC.h"

#include <algorithm>
#include <functional>
#include <new>
#include <cstring>
#include <memory>
#include <vector>

IMPLEMENT_DYNCREATE(CMentoraView, CView)

namespace {

CZyntraceClient& Trace()
{
    static CZyntraceClient client;
    return client;
}

constexpr UINT VK_MENU_KEY = 18;
constexpr UINT RIGHT_ALT_RELEASED = 0xC138;

} // namespace

CMentoraView::CMentoraView()
{
    // Each section of the view maps its own commands (one source file each).
    MapNavigationCommands();
    MapCommandTable();
    MapEditCommands();
    MapToolCommands();
    MapAuthoringCommands();
}

CMentoraView::~CMentoraView()
{
    DeleteCurrentPage();
    m_Course.RemoveAll(IsWriterMode() && m_pStore && !m_pStore->IsReadOnly() ? 1 : 0);
    m_pCurrentBook = nullptr;
    CloseMediaCache();
}

CMentoraDoc* CMentoraView::GetDocument() const
{
    return dynamic_cast<CMentoraDoc*>(m_pDocument);
}

void CMentoraView::SetCurrentBook(CNavObjBase* pBook)
{
    m_pCurrentBook = pBook;
    m_Course.m_pCurrentBook = pBook;
}

CNavObjBase* CMentoraView::FindBookById(int nBookId) const
{
    return m_Course.FindBookById(nBookId);
}

// ---------------------------------------------------------------------------
// Life cycle

CMentoraView::PageWork::PageWork(CMentoraView& view) : m_view(view)
{
    ++m_view.m_nPageWork;
}

CMentoraView::PageWork::~PageWork()
{
    if (--m_view.m_nPageWork == 0)
        m_view.PostWaitingCommands();
}

void CMentoraView::StopFirstPageTimer()
{
    if (m_nFirstPageTimer && m_hWnd)
        KillTimer(m_nFirstPageTimer);
    m_nFirstPageTimer = 0;
}

void CMentoraView::PostWaitingCommands()
{
    std::vector<WaitingCommand> waiting;
    waiting.swap(m_WaitingCommands);
    for (const WaitingCommand& command : waiting) {
        CWnd* pTarget = command.bToFrame ? static_cast<CWnd*>(GetParentFrame()) : this;
        if (!pTarget || !pTarget->GetSafeHwnd())
            pTarget = this;
        if (pTarget->GetSafeHwnd())
            pTarget->PostMessage(WM_COMMAND, command.wParam, command.lParam);
    }
}

BOOL CMentoraView::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A command (not a control's notice of a change) that comes while a page
    // is built or let go runs once that is over.
    if (m_nPageWork > 0 && HIWORD(wParam) <= 1 && LOWORD(wParam) != 0) {
        Trace().Printf("Command %u waits for the page", static_cast<unsigned>(LOWORD(wParam)));
        m_WaitingCommands.push_back({FALSE, wParam, lParam});
        return TRUE;
    }
    return CView::OnCommand(wParam, lParam);
}

BOOL CMentoraView::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    // The frame hands its commands to the view first: one that comes while
    // a page is built or let go goes back to the frame once that is over.
    if (m_nPageWork > 0 && nCode == CN_COMMAND && !pHandlerInfo && nID != 0) {
        Trace().Printf("Command %u waits for the page", nID);
        m_WaitingCommands.push_back({TRUE, MAKEWPARAM(nID, 1), 0});
        return TRUE;
    }
    // What a command changes reaches the working copy after the pause that
    // follows it.
    if (nCode == CN_COMMAND && !pHandlerInfo && nID != 0 && IsWriterMode())
        AwaitPause();
    return CView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CMentoraView::ResetCourseState()
{
    StopFirstPageTimer();
    DeleteCurrentPage();
    m_Course.RemoveAll(0);
    SetCurrentBook(nullptr);
    m_PageStack.Clear();
    m_Jump = PendingJump();
    m_nTestLevel = 0;
    m_pActiveEditor = nullptr;
    CloseMediaCache();
    m_ReaderIndexes.clear();
    m_pStore = nullptr;
}

void CMentoraView::ReleaseCourse(BOOL bSave)
{
    if (bSave && IsWriterMode() && m_pStore && m_pStore->IsOpen() && !m_pStore->IsReadOnly()) {
        OnSavePage();
        if (m_pCurrentBook)
            m_pCurrentBook->Save(0);
        m_Course.SaveBooks(m_pStore);
    }
    ResetCourseState();
}

void CMentoraView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    CWaitCursor wait;

    const BOOL bReloading = m_bReloading;
    m_bReloading = FALSE;
    ResetCourseState();
    CMentoraDoc* doc = GetDocument();
    // Reading the course is no change of it: what this writes (the first
    // book of a course that has none, the first page of a new course)
    // leaves the change mark as it is.
    const CPmtStore::UntoldChanges reading(doc ? doc->GetPageStore() : nullptr);
    m_pStore = doc ? doc->GetPageStore() : nullptr;
    if (!m_pStore || !m_pStore->IsOpen()) {
        m_pStore = nullptr;
        return;
    }

    Trace().Printf("Loading course settings");
    // The settings of the course read before go back to the profile as its
    // defaults would on destruction, and this course starts from them.
    m_CourseSettings.WriteDefaults();
    m_CourseSettings.ResetToDefaults();
    m_CourseSettings.m_pView = this;
    m_CourseSettings.m_pStore = m_pStore;
    m_CourseSettings.ReadSettings();
    m_CourseSettings.UpdateDataChunk(0);

    if (!bReloading && !CheckPasswords()) {
        m_pStore = nullptr;
        return;
    }
    // Writer mode edits a working copy, never the course file itself.
    if (IsWriterMode() && doc && !doc->IsEditing()) {
        if (!doc->BeginEditing()) {
            SetWriterMode(FALSE);
            ShowMode();
        } else {
            // A working copy taken back after a crash has settings of its own.
            m_CourseSettings.ReadSettings();
            m_CourseSettings.UpdateDataChunk(0);
        }
    }
    m_CourseSettings.ApplyDisplay(!bReloading);
    if (auto* frame = dynamic_cast<CMainFrame*>(GetParentFrame()))
        frame->SetCourseTitle(m_CourseSettings.m_strTitle);

    Trace().Printf("Open Course");
    ReadBooks();
    m_tBooksRead = std::chrono::steady_clock::now();
    Trace().Printf("First Book Test");
    if (m_Course.GetSize() == 0) {
        auto* book = new CNavObjBase(m_pStore, m_Course.MakeUniqueBookId());
        book->SetName("MAIN");
        book->SetFileName(CString("MAIN") + ".NAV");
        book->SetStore(m_pStore);
        // A course only read keeps it in memory: nothing is there to save.
        if (IsWriterMode() && !m_pStore->IsReadOnly()) {
            book->SetModified(TRUE);
            book->Save(0);
        }
        if (!m_pCurrentBook)
            SetCurrentBook(book);
        m_Course.Add(book);
    }
    if (doc && doc->IsNewCourse()) {
        // A course made just now, not one taken back with its own settings.
        if (!CAppFile::SubFileExists(m_pStore, g_szCourseSettingsFile))
            m_CourseSettings.m_crBackground = COURSE_GREY_BACKGROUND;
        MakeFirstPage();
    }
    ShowMode();

    Trace().Printf("Go to first page.");
    m_nFirstPageTimer = SetTimer(FIRST_PAGE_TIMER, FIRST_PAGE_DELAY, nullptr);
}

void CMentoraView::MakeFirstPage()
{
    // A new course holds its settings, one book and one page as soon as it
    // is made, so that Save As writes a whole course.
    if (!IsWriterMode() || !m_pCurrentBook || !m_pStore || m_pStore->IsReadOnly())
        return;
    if (m_pCurrentBook->GetPageCount() == 0) {
        // The first page of a book starts its first chapter.
        const int nIndex = m_pCurrentBook->AddPage("Page Name", "Chapter Name", TRUE, 0);
        if (nIndex >= 0) {
            CPage page(this, m_pCurrentBook, m_pCurrentBook->GetPageGuid(nIndex),
                       m_pCurrentBook->GetPageFileName(nIndex), m_pStore, m_pCurrentBook->GetPageId(nIndex));
            // Written with the name it is shown under, as every later write
            // of the page names it, so that writing it again as it was read
            // (leaving it for the Table of Contents) is no change.
            page.SetPageName(m_pCurrentBook->GetPageName(nIndex));
            page.SavePage();
        }
    }
    m_pCurrentBook->Save(0);
    m_Course.SaveBooks(m_pStore);
    m_CourseSettings.SaveSettings();
}

BOOL CMentoraView::CheckPasswords()
{
    Trace().Printf("Writer Password");
    // While a password is asked for, the window names the course that
    // asks, not the one before it.
    if (auto* frame = dynamic_cast<CMainFrame*>(GetParentFrame()))
        frame->SetCourseTitle(m_CourseSettings.m_strTitle);
    // The Reader password guards the course in either mode.
    if (m_CourseSettings.m_bReaderPassword == 1 && !AskReaderPassword()) {
        PostMessage(WM_COMMAND, ID_FILE_CLOSE);
        ShowWindow(SW_HIDE);
        return FALSE;
    }
    // The Writer password guards editing: without it the course is read.
    if (IsWriterMode() && !AskWriterPassword()) {
        SetWriterMode(FALSE);
        ShowMode();
    }
    return TRUE;
}

BOOL CMentoraView::AskWriterPassword()
{
    if (m_CourseSettings.m_bWriterPassword != 1)
        return TRUE;
    CEnterPasswordDlg dlg(nullptr);
    dlg.m_strCaption = "Writer Password";
    dlg.m_bChecksumMode = 1;
    dlg.m_dwExpectedChecksum = m_CourseSettings.m_dwWriterPasswordCrc;
    return dlg.DoModal() == IDOK && dlg.m_bAccepted == 1;
}

void CMentoraView::ShowMode()
{
    if (m_hWnd)
        DragAcceptFiles(IsWriterMode());
    if (auto* frame = dynamic_cast<CMainFrame*>(GetParentFrame()))
        frame->ShowModeBars(IsWriterMode());
}

void CMentoraView::ReloadCourse()
{
    // Where the author was: the same book and page after the reload.
    m_nResumeBookId = m_pCurrentBook ? m_pCurrentBook->GetBookId() : -1;
    m_nResumePage = m_bPageShown ? m_nShownPage : -1;
    m_bReloading = TRUE;
    OnInitialUpdate();
    m_bReloading = FALSE;
}

void CMentoraView::ReadBooks()
{
    ReadBookFiles();
    // A page damaged in its first bytes is told when the course opens,
    // in whatever book it is, not only when someone turns to it.
    {
        CString text;
        for (int i = 0; i < m_Course.GetSize(); ++i) {
            CNavObjBase* book = m_Course.GetAt(i);
            for (int k = 0; book && k < book->GetPageCount(); ++k) {
                const CString strWhy = CPage::FileDamage(m_pStore, book->GetPageFileName(k));
                if (!strWhy.IsEmpty())
                    text += "\nPage \"" + book->GetPageName(k) + "\" of book \"" + book->GetName() + "\": " + strWhy + ".";
            }
        }
        if (!text.IsEmpty()) {
            text = "Pages of this course are damaged:" + text + "\nEach shows what can be read of it.";
            if (m_pStore->FirstTelling(text))
                AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        }
    }
    // A first book that holds no page would open the course on nothing,
    // with Next doing nothing: it opens on the first book that has pages,
    // and the author or reader is told once.
    if (!m_pCurrentBook || m_pCurrentBook->GetPageCount() > 0 || m_Course.GetSize() == 0)
        return;
    CNavObjBase* pWithPages = nullptr;
    for (int i = 0; i < m_Course.GetSize() && !pWithPages; ++i)
        if (m_Course.GetAt(i) && m_Course.GetAt(i)->GetPageCount() > 0)
            pWithPages = m_Course.GetAt(i);
    CString text;
    if (pWithPages) {
        text.Format("The first book of this course, \"%s\", holds no page. The course opens on the book \"%s\".",
                    m_pCurrentBook->GetName().GetString(), pWithPages->GetName().GetString());
        SetCurrentBook(pWithPages);
        m_Course.m_pCurrentBook = pWithPages;
    } else {
        text = "No book of this course holds a page: there is nothing to show.";
    }
    if (m_pStore->FirstTelling(text))
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

void CMentoraView::ReadBookFiles()
{
    // The book files of the store, in directory order.
    auto bookFiles = [this] {
        std::vector<CString> names;
        CPmtSubFile dir(m_pStore);
        for (int n = dir.FindFirst(); n >= 0; n = dir.FindNext(n)) {
            const CString name = dir.EntryName();
            if (name.GetLength() >= 4 && name.Right(4) == ".NAV")
                names.push_back(name);
        }
        return names;
    };
    auto loadBook = [this](const CString& name) {
        auto* book = new (std::nothrow) CNavObjBase(m_pStore, -1);
        if (!book)
            return false;
        book->SetFileName(name);
        book->SetStore(m_pStore);
        book->Load(1);
        if (!m_pCurrentBook)
            SetCurrentBook(book);
        m_Course.Add(book);
        return true;
    };

    CAppFile list;
    list.SetMode(APPFILE_SUBFILE);
    if (list.OpenFile(m_pStore, "NAV.LST", CFile::modeRead)) {
        CThreadPriorityGuard priority;
        Trace().Printf("Reading nav objects from COURSE.LST");
        const DWORD nLength = std::min<DWORD>(list.GetLength(), 16u * 1024u * 1024u);
        std::vector<char> buffer(static_cast<size_t>(nLength) + 5, 0);
        list.Read(buffer.data(), nLength);
        list.Close();
        std::vector<CString> missing;
        m_Course.LoadBooks(m_pStore, buffer.data(), "~", &missing);
        SetCurrentBook(m_Course.m_pCurrentBook);
        priority.Restore();
        const bool bListEmpty = m_Course.GetSize() == 0 && missing.empty();
        if (!bListEmpty && missing.empty())
            return;
        // What the list names is not all there: the book files it does not
        // name are the course's too (a list that names none is read as no
        // list), and the author is told once what is missing.
        std::vector<CString> added;
        for (const CString& name : bookFiles()) {
            bool bNamed = std::find(missing.begin(), missing.end(), name) != missing.end();
            for (int i = 0; i < m_Course.GetSize() && !bNamed; ++i)
                bNamed = m_Course.GetAt(i) && m_Course.GetAt(i)->GetFileName() == name;
            if (bNamed)
                continue;
            if (!loadBook(name))
                break;
            added.push_back(name);
        }
        CString text = bListEmpty ? CString("The list of books of this course (NAV.LST) is empty.")
                                  : CString("Books of this course are missing:");
        for (const CString& name : missing)
            text += "\n" + name + (CAppFile::SubFileExists(m_pStore, name) ? CString(" is empty.")
                                                                           : CString(" is not in the course."));
        if (!added.empty()) {
            text += "\nThe course's book files that the list does not name are shown:";
            for (const CString& name : added)
                text += " " + name;
        }
        text += "\nThe rest of the course is shown; a save keeps the list of the books that are there.";
        if (m_pStore->FirstTelling(text))
            AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return;
    }

    Trace().Printf("Reading Nav Objects.");
    for (const CString& name : bookFiles())
        if (!loadBook(name))
            return;
}

BOOL CMentoraView::AskReaderPassword()
{
    CEnterPasswordDlg dlg(nullptr);
    dlg.m_strCaption = "Reader Password";
    dlg.m_bChecksumMode = 1;
    dlg.m_dwExpectedChecksum = m_CourseSettings.m_dwReaderPasswordCrc;
    return dlg.DoModal() == IDOK && dlg.m_bAccepted == 1;
}

void CMentoraView::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == RECOVERY_TIMER) {
        KillTimer(RECOVERY_TIMER);
        KeepChangesForRecovery();
        return;
    }
    if (m_nFirstPageTimer && nIDEvent == m_nFirstPageTimer) {
        // The first page comes once; a page change that began before it (a
        // key pressed early) has stopped it already.
        StopFirstPageTimer();
        if (m_nPageWork > 0)
            return;
        CNavObjBase* resume = m_nResumeBookId >= 0 ? FindBookById(m_nResumeBookId) : nullptr;
        const int nResumePage = m_nResumePage;
        m_nResumeBookId = -1;
        m_nResumePage = -1;
        // The frame is laid out by now: the page is fitted into it again.
        if (auto* frame = dynamic_cast<CMainFrame*>(GetParentFrame()); frame && frame->IsSizeFixed())
            frame->FitToPage();
        if (resume && nResumePage >= 0 && resume->IsValidPage(nResumePage)) {
            SetCurrentBook(resume);
            GoToPage(nResumePage);
        } else {
            OnFirstPage();
        }
        UpdateWindow();
        m_tFirstPage = std::chrono::steady_clock::now();
        return;
    }
    CView::OnTimer(nIDEvent);
}

void CMentoraView::OnClose()
{
    CTraceScope scope("CMentoraView::OnClose()");
    SaveCourseChanges();
    CView::OnClose();
}

void CMentoraView::OnDestroy()
{
    DeleteCurrentPage();
    AfxPumpPendingMessages();
    CView::OnDestroy();
}

BOOL CMentoraView::SaveCourseChanges(BOOL bKeepUndo)
{
    if (!m_pStore || !m_pStore->IsOpen())
        return FALSE;
    // Reader mode has nothing of its own to keep: what the author left
    // went into the working copy as the author switched to it.
    if (!IsWriterMode())
        return GetDocument() && GetDocument()->IsEditing();
    if (m_pStore->IsReadOnly())
        return FALSE;
    // Every step runs, so that as much as can be kept is in the store; one
    // that fails fails the whole save. The store's exceptions stop here.
    BOOL bSaved = TRUE;
    auto step = [&bSaved](const std::function<BOOL()>& work) {
        try {
            if (!work())
                bSaved = FALSE;
        } catch (CException* e) {
            e->Delete();
            bSaved = FALSE;
        } catch (const std::bad_alloc&) {
            bSaved = FALSE;
        }
    };
    if (m_pCurrentPage && m_bPageShown) {
        NoteUnsavedChanges();
        step([this, bKeepUndo] { return m_pCurrentPage->SavePage(bKeepUndo); });
        // The saved page forgets its deletions, and the insertions go with
        // them: what Undo takes back is what came after the save.
        if (!bKeepUndo)
            m_Inserts.clear();
    }
    if (m_pCurrentBook)
        step([this] { return m_pCurrentBook->Save(0); });
    step([this] { return m_Course.SaveBooks(m_pStore); });
    step([this] { return m_CourseSettings.SaveSettings(); });
    return bSaved;
}

void CMentoraView::OnSavePage()
{
    // The page goes into the working copy before a hot spot's action runs,
    // which may take the author off it. A page that cannot be written there
    // is told once: by the way off the page when the action leaves it
    // (MayLeavePage), else by the next pause or save, not step by step here.
    CHeldMessages steps;
    const BOOL bSaved = SaveCourseChanges();
    steps.Release();
    if (bSaved)
        steps.Show();
}

void CMentoraView::ElementChanged()
{
    if (!IsWriterMode())
        return;
    // A change made while a text has the keyboard is typing, which Undo
    // weighs against the element moves.
    if (CTextCommandTarget* pText = ActiveTextTarget(); pText && pText->HasTextFocus())
        m_nLastTextChange = ++m_nAuthorClock;
    CMentoraDoc* doc = GetDocument();
    if (doc && doc->IsEditing() && !doc->IsModified())
        doc->SetModifiedFlag(TRUE);
    NoteCourseChanged();
}

void CMentoraView::NoteCourseChanged()
{
    ++m_nCourseChanges;
    AwaitPause();
}

void CMentoraView::AwaitPause()
{
    CMentoraDoc* doc = GetDocument();
    if (!doc || !doc->IsEditing() || !m_hWnd)
        return;
    m_bAwaitingPause = TRUE;
    SetTimer(RECOVERY_TIMER, RECOVERY_DELAY, nullptr);
}

void CMentoraView::KeepChangesForRecovery()
{
    CMentoraDoc* doc = GetDocument();
    if (!doc || !doc->IsEditing() || !IsWriterMode() || !m_pCurrentPage || !m_bPageShown) {
        m_bAwaitingPause = FALSE;
        return;
    }
    // Not in the middle of something: a dialog or a message, a drag.
    if (platform::InNestedLoop() || ::GetCapture() != nullptr) {
        SetTimer(RECOVERY_TIMER, RECOVERY_DELAY, nullptr);
        return;
    }
    m_bAwaitingPause = FALSE;
    // A change no element reported (a move, a resize, an element's
    // settings) is found on the page itself.
    NoteUnsavedChanges();
    // Nothing new since the working copy was last written, or nothing the
    // course file lacks.
    if (!doc->IsModified())
        return;
    if (m_nCourseChanges == m_nKeptCourseChanges && !m_pCurrentPage->HasUnsavedChanges())
        return;
    // A page that is not saved (it was not read whole) says so when the
    // author leaves it or saves, not at every pause.
    if (m_pCurrentPage->IsSaveRefused() || !doc->KeepPageBeforePause(m_pCurrentPage->GetFileName()))
        return;
    // Undo goes on as it was: what the author inserted or deleted can still
    // be taken back, and the next pause writes that too.
    // A write that fails (a full disk) is told once as a whole, not step by
    // step at every pause.
    const int nChanges = m_nCourseChanges;
    CHeldMessages steps;
    platform::TakeLastWriteError();
    const BOOL bKept = SaveCourseChanges(TRUE);
    const DWORD dwError = static_cast<DWORD>(platform::TakeLastWriteError());
    steps.Release();
    if (bKept) {
        m_nKeptCourseChanges = nChanges;
        steps.Show();
    }
    doc->NoteChangesKept(bKept, dwError, steps.Texts());
}

void CMentoraView::NoteUnsavedChanges()
{
    CMentoraDoc* doc = GetDocument();
    if (!IsWriterMode() || !doc || doc->IsModified() || !m_pCurrentPage || !m_bPageShown)
        return;
    if (m_pStore && !m_pStore->IsReadOnly() && m_pCurrentPage->HasUnsavedChanges())
        ElementChanged();
}

// ---------------------------------------------------------------------------
// Pages

void CMentoraView::DeleteCurrentPage()
{
    const PageWork work(*this);
    if (CMentoraDoc* doc = GetDocument())
        doc->ForgetPageBeforePause();
    // The moves of a page's elements go with the page.
    m_ElementPlaces.clear();
    m_ElementMoves.clear();
    m_ElementMoveTimes.clear();
    m_Inserts.clear();
    m_nLastDelete = 0;
    m_pCurrentPage.reset();
    m_bPageShown = FALSE;
    m_nShownPage = -1;
}

void CMentoraView::KeepShownPicture()
{
    if (!m_hWnd || !IsWindowVisible())
        return;
    CClientDC dc(this);
    CopyShownWindowInto(this, &dc, 0, 0);
}

void CMentoraView::HoldShownPicture()
{
    DropHeldPicture();
    if (!m_hWnd || !IsWindowVisible())
        return;
    const CRect rc = GetClientRect();
    if (rc.Width() <= 0 || rc.Height() <= 0)
        return;
    CClientDC screen(this);
    CDC memory;
    auto picture = std::make_unique<CBitmap>();
    if (!memory.CreateCompatibleDC(&screen) || !picture->CreateCompatibleBitmap(&screen, rc.Width(), rc.Height()))
        return;
    CBitmap* pOld = memory.SelectObject(picture.get());
    const BOOL bCopied = CopyShownWindowInto(this, &memory, 0, 0);
    memory.SelectObject(pOld);
    if (bCopied)
        m_pHeldPicture = std::move(picture);
}

void CMentoraView::DropHeldPicture()
{
    if (!m_pHeldPicture)
        return;
    m_pHeldPicture.reset();
    CWnd::Invalidate();
}

BOOL CMentoraView::GoToPage(int nIndex)
{
    // A page change has begun: the first page is not shown over it, and
    // nothing acts on the pages until both are done with.
    StopFirstPageTimer();
    const PageWork work(*this);
    if (m_pCurrentPage) {
        if (!MayLeavePage())
            return FALSE;
        KeepShownPicture();
        DeleteCurrentPage();
    }
    m_pActiveEditor = nullptr;
    if (m_pCurrentBook && !m_pCurrentBook->IsValidPage(nIndex)) {
        // A book without that page (one whose file failed its check holds
        // none at all): no page is made for it, so nothing nameless is read,
        // shown or counted as an edit.
        if (CMentoraDoc* doc = GetDocument())
            doc->SetTitleSuffix(CString());
        CWnd::Invalidate();
        return TRUE;
    }
    if (m_pCurrentBook) {
        if (IsWriterMode() && m_pStore && !m_pStore->IsReadOnly())
            m_pCurrentBook->Save(0);
        const CString strFileName = m_pCurrentBook->GetPageFileName(nIndex);
        m_pCurrentBook->SetCurrentPage(nIndex);
        m_pCurrentPage.reset(new (std::nothrow) CPage(this, m_pCurrentBook, m_pCurrentBook->GetPageGuid(nIndex),
                                                      strFileName, m_pStore, m_pCurrentBook->GetPageId(nIndex)));
    }
    if (m_pCurrentPage) {
        m_nShownPage = nIndex;
        m_bPageShown = TRUE;
        m_pCurrentPage->LoadPage();
        m_pActiveEditor = m_pCurrentPage->GetFirstEditor();
        UpdatePageTitle();
    }
    CWnd::Invalidate();
    return TRUE;
}

BOOL CMentoraView::MayLeavePage()
{
    if (IsOnTestEndPage()) {
        FinishTest(0);
        return FALSE;
    }
    // Writer mode keeps the page's changes; Reader mode writes nothing.
    if (!m_pCurrentPage || !IsWriterMode() || !m_pStore || m_pStore->IsReadOnly())
        return TRUE;
    return KeepPageBeforeLeaving();
}

// The shown page goes into the working copy before it is left. When it
// cannot be written there (a full disk), the page stays shown with the
// changes on it, and the author hears once why, in one message instead of
// one for each step of the write. A page whose file holds it already is
// left all the same; one not read whole says so and is left, as ever.
BOOL CMentoraView::KeepPageBeforeLeaving()
{
    NoteUnsavedChanges();
    if (m_pCurrentPage->IsSaveRefused()) {
        m_pCurrentPage->SavePage();
        return TRUE;
    }
    BOOL bSaved = FALSE;
    CHeldMessages steps;
    platform::TakeLastWriteError();
    try {
        bSaved = m_pCurrentPage->SavePage();
    } catch (CException* e) {
        e->Delete();
    } catch (const std::bad_alloc&) {
    }
    const DWORD dwError = static_cast<DWORD>(platform::TakeLastWriteError());
    steps.Release();
    CMentoraDoc* doc = GetDocument();
    if (bSaved) {
        steps.Show();
        if (doc)
            doc->NoteChangesKept(TRUE, 0, CString());
        return TRUE;
    }
    if (!m_pCurrentPage->HasUnsavedChanges())
        return TRUE;
    if (doc)
        doc->NotePageNotLeft(dwError, steps.Texts());
    // A page change begun in another book goes back to the page's own.
    if (m_pCurrentPage->GetBook() && m_pCurrentPage->GetBook() != m_pCurrentBook)
        SetCurrentBook(m_pCurrentPage->GetBook());
    return FALSE;
}

void CMentoraView::UpdatePageTitle()
{
    if (!m_bPageShown)
        return;
    CString name;
    if (m_pCurrentBook)
        name = m_pCurrentBook->GetPageName(m_pCurrentBook->GetCurrentPage());
    if (CMentoraDoc* doc = GetDocument(); doc && m_nTitleHeld == 0)
        doc->SetTitleSuffix(ShownName(name));
    if (m_pCurrentPage)
        m_pCurrentPage->SetPageName(name);
}

void CMentoraView::SetScreenSize(UINT nWidth, UINT nHeight, UINT nMode)
{
    if (auto* frame = dynamic_cast<CMainFrame*>(GetParentFrame())) {
        frame->SetFixedSize(static_cast<int>(nWidth), static_cast<int>(nHeight), nMode != SCREEN_NOT_LIMITED);
        if (nMode != SCREEN_NOT_LIMITED) {
            // The view's client area holds the page; menu and bars are
            // outside it.
            frame->FitToPage();
            frame->Invalidate();
        }
    }
    if (m_bPageShown)
        m_CourseSettings.SetScreenSize(nWidth, nHeight, nMode);
}

void CMentoraView::SendMessageToKids(UINT message, WPARAM wParam, LPARAM lParam)
{
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
        child->SendMessage(message, wParam, lParam);
}

int CMentoraView::HasRoomFor(int nBytes)
{
    CMentoraDoc* doc = GetDocument();
    return doc ? doc->HasRoomFor(nBytes) : TRUE;
}

CRect CMentoraView::GetClientRect() const
{
    CRect rc;
    if (m_hWnd)
        CWnd::GetClientRect(&rc);
    return rc;
}

void CMentoraView::Invalidate(BOOL bErase)
{
    if (m_hWnd)
        CWnd::Invalidate(bErase);
}

void CMentoraView::FillClient(COLORREF crColour)
{
    if (!m_hWnd)
        return;
    CClientDC dc(this);
    CRect rc = GetClientRect();
    dc.FillSolidRect(&rc, crColour);
}

void CMentoraView::RunTransition(CPageTransition& transition, COLORREF crFill, BOOL bForce)
{
    CPageTransitionSettings::RunOnWindow(m_hWnd ? this : nullptr, transition, crFill, bForce);
}

BOOL CMentoraView::IsReaderMode() const
{
    return !IsWriterMode();
}

CPmtStore* CMentoraView::GetDocumentStore() const
{
    CMentoraDoc* doc = GetDocument();
    return doc ? doc->GetPageStore() : nullptr;
}

CString CMentoraView::GetDocumentPathName() const
{
    CMentoraDoc* doc = GetDocument();
    return doc ? doc->GetPathName() : CString();
}

// ---------------------------------------------------------------------------
// Painting and input

const char* const CMentoraView::kEmptyStartHint =
    "No course is open. Choose File > Open (Ctrl+O) to open a course, or File > New (Ctrl+N) to make one.";

void CMentoraView::OnDraw(CDC* pDC)
{
    CTraceScope scope("CMentoraView::OnDraw()");
    if (!m_pCurrentPage && m_pHeldPicture && pDC) {
        CDC memory;
        if (memory.CreateCompatibleDC(pDC)) {
            BITMAP bm{};
            m_pHeldPicture->GetBitmap(&bm);
            CBitmap* pOld = memory.SelectObject(m_pHeldPicture.get());
            pDC->BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &memory, 0, 0, SRCCOPY);
            memory.SelectObject(pOld);
        }
        return;
    }
    if (m_pCurrentPage)
        m_pCurrentPage->EraseBackground();
    else if (!m_pCurrentBook && GetDocumentPathName().IsEmpty() && pDC)
        DrawEmptyStartHint(*pDC);
}

// The program started without a course: the view says how to open one, in
// a colour that stands out from the background.
void CMentoraView::DrawEmptyStartHint(CDC& dc)
{
    const COLORREF back = m_CourseSettings.m_crBackground;
    const int nLight = (GetRValue(back) * 299 + GetGValue(back) * 587 + GetBValue(back) * 114) / 1000;
    CRect rc = GetClientRect();
    rc.DeflateRect(24, 24);
    CGdiObject* pOldFont = dc.SelectStockObject(DEFAULT_GUI_FONT);
    const COLORREF oldColour = dc.SetTextColor(nLight < 128 ? RGB(255, 255, 255) : RGB(0, 0, 0));
    const int nOldMode = dc.SetBkMode(TRANSPARENT);
    dc.DrawText(kEmptyStartHint, &rc, DT_CENTER | DT_WORDBREAK);
    dc.SetBkMode(nOldMode);
    dc.SetTextColor(oldColour);
    if (pOldFont)
        dc.SelectObject(pOldFont);
}

BOOL CMentoraView::OnEraseBkgnd(CDC* pDC)
{
    if (!pDC)
        return 0;
    CRect rc;
    CWnd::GetClientRect(&rc);
    rc.left = 0;
    rc.top = 0;
    rc.right = std::min<LONG>(rc.right, 1280);
    rc.bottom = std::min<LONG>(rc.bottom, 1024);
    if (m_pCurrentPage && m_pCurrentPage->HasBackgroundWindow())
        return TRUE;
    // The held picture covers the page's place (OnDraw).
    if (!m_pCurrentPage && m_pHeldPicture)
        return TRUE;
    pDC->FillSolidRect(&rc, m_CourseSettings.m_crBackground);
    return 1;
}

void CMentoraView::OnPaint()
{
    if (m_nPaintDepth > 0) {
        Trace().Printf("CMentoraView::OnPaint() RE-ENTRANCY PROBLEM");
        SystemBeep(0);
        return;
    }
    ++m_nPaintDepth;
    CPaintDC dc(this);
    OnDraw(&dc);
    int nGrid = AreRegistrySettingsBound() ? g_regGridSize.GetValue() : 5;
    nGrid = std::max(nGrid, 5);
    if (IsWriterMode() && AreRegistrySettingsBound() && g_regWriterShowGrid.GetValue() && !EditingMarksHidden()) {
        CRect rc;
        CWnd::GetClientRect(&rc);
        rc.right = std::min<LONG>(rc.right, 1024);
        rc.bottom = std::min<LONG>(rc.bottom, 768);
        for (int x = 0; x < rc.right; x += nGrid) {
            for (int y = 0; y < rc.bottom; y += nGrid) {
                dc.SetPixel(x + 1, y + 1, RGB(255, 255, 255));
                dc.SetPixel(x, y, RGB(0, 0, 0));
            }
        }
        Trace().Printf("CMentoraView::OnPaint() : DrawGrid End");
    }
    --m_nPaintDepth;
}

void CMentoraView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    if (m_pCurrentPage)
        m_pCurrentPage->OnSize();
}

CString CMentoraView::FormatMousePosition(CPoint point)
{
    CString text;
    text.Format("%3d,%3d", static_cast<int>(point.x), static_cast<int>(point.y));
    return text;
}

void CMentoraView::OnMouseMove(UINT nFlags, CPoint point)
{
    if (auto* frame = dynamic_cast<CMainFrame*>(GetParentFrame()))
        frame->SetPaneTextById(ID_INDICATOR_POSITION, FormatMousePosition(point));
    CView::OnMouseMove(nFlags, point);
}

void CMentoraView::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // The hidden screen capture of the right-hand Alt key is an author's
    // tool: a learner's key press writes nothing and starts nothing.
    if (nChar == VK_MENU_KEY && nFlags == RIGHT_ALT_RELEASED && IsWriterMode()) {
        // The capture writes into the user's cache folder, never into
        // whatever folder the program was started from; the picture
        // writer itself comes with the picture functions.
        Trace().Printf("Screen capture: %s", (UserCacheFolder() + "/TEST.BMP").GetString());
    }
    CView::OnKeyUp(nChar, nRepCnt, nFlags);
}

void CMentoraView::OnDropFiles(HDROP hDropInfo)
{
    // Files are taken only in Writer mode, onto a shown page.
    if (m_pCurrentPage && IsWriterMode()) {
        const UINT nFiles = DragQueryFile(hDropInfo, 0xFFFFFFFFu, nullptr, 0);
        POINT drop = {0, 0};
        DragQueryPoint(hDropInfo, &drop);
        const CRect rc = GetClientRect();
        CPoint point(drop.x, drop.y);
        int nRowY = drop.y;
        // The files dropped together are one insertion for Undo.
        FinishElementGesture();
        const std::vector<ElementPlace> before = ElementPlaces();
        for (UINT i = 0; i < nFiles; ++i) {
            // As long as the name is: no fixed buffer cuts it.
            std::vector<char> path(DragQueryFile(hDropInfo, i, nullptr, 0) + 1, '\0');
            DragQueryFile(hDropInfo, i, path.data(), static_cast<UINT>(path.size()));
            m_pCurrentPage->InsertMediaFile(point.x, point.y, CString(path.data()));
            point.x += 50;
            point.y += 25;
            if (point.x > rc.right) {
                point = CPoint(drop.x, nRowY);
                nRowY += 20;
            }
        }
        NoteInserted(before);
    }
    CView::OnDropFiles(hDropInfo);
}

BOOL CMentoraView::OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct)
{
    CTraceScope scope("CMentoraView::OnCopyData()");
    if (pCopyDataStruct && pCopyDataStruct->dwData == 1 && m_pCurrentPage)
        m_pCurrentPage->ArrangeZOrder();
    return CView::OnCopyData(pWnd, pCopyDataStruct);
}

void CMentoraView::OnContextMenu(CWnd* pWnd, CPoint pos)
{
    if (m_pCurrentPage)
        m_pCurrentPage->OnContextMenu();
}

int CMentoraView::GetStackRank(const CPageElement& element) const
{
    const CWnd* pWnd = element.GetElementWindow();
    if (!pWnd || !m_hWnd)
        return -1;
    // The first child is the topmost; the rank counts from the bottom.
    int nFromTop = 0;
    int nFound = -1;
    for (CWnd* pChild = GetWindow(GW_CHILD); pChild; pChild = pChild->GetWindow(GW_HWNDNEXT), ++nFromTop)
        if (pChild == pWnd)
            nFound = nFromTop;
    return nFound < 0 ? -1 : nFromTop - 1 - nFound;
}

BOOL CMentoraView::HasElementBeneath(const CWnd* pAbove, POINT ptScreen) const
{
    CPageElement* pAboveElement = ElementOfWindow(const_cast<CWnd*>(pAbove));
    if (!pAboveElement || !m_pCurrentPage)
        return FALSE;
    const int nAboveRank = GetStackRank(*pAboveElement);
    // The page's backgrounds lie beneath everything and are not pointed at.
    for (PageSlotTable table : {PageSlotTable::Editors, PageSlotTable::Questions, PageSlotTable::Buttons,
                                PageSlotTable::Videos, PageSlotTable::Images}) {
        const int nCount = m_pCurrentPage->GetCount(table);
        for (int i = 0; i < nCount; ++i) {
            CPageElement* pElement = m_pCurrentPage->GetSlot(table, i);
            CWnd* pWnd = pElement ? pElement->GetElementWindow() : nullptr;
            if (!pWnd || pElement == pAboveElement || !pWnd->GetSafeHwnd() || !pWnd->IsWindowVisible())
                continue;
            const int nRank = GetStackRank(*pElement);
            CRect rc;
            pWnd->GetWindowRect(&rc);
            if (nRank < 0 || nRank >= nAboveRank || !rc.PtInRect(ptScreen))
                continue;
            // A text beneath counts where it shows text of its own.
            if (CEditor* pEditor = CEditorElement::EditorOf(pElement)) {
                CPoint pt = ptScreen;
                pEditor->ScreenToClient(&pt);
                if (IsTerBlankAt(pEditor->GetSafeHwnd(), pt))
                    continue;
            }
            return TRUE;
        }
    }
    return FALSE;
}
