#include "shell/MentoraView.h"

#include "foundation/ui/AppMessageBox.h"
#include "foundation/RegistrySettings.h"
#include "foundation/ThreadPriorityGuard.h"
#include "foundation/ui/WindowHelpers.h"
#include "foundation/ZyntraceClient.h"
#include "platform/core/Modal.h"
#include "platform/core/Path.h"
#include "platform/gdi/DC.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowApi.h"
#include "shell/EnterPasswordDlg.h"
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
#include "platform/ui/ClientDC.h"

#include <algorithm>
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

CString Environment(const char* pszName)
{
    char szValue[_MAX_PATH] = {};
    if (GetEnvironmentVariable(pszName, szValue, sizeof(szValue)) == 0)
        return CString();
    return CString(szValue);
}

BOOL FolderExists(const CString& strFolder)
{
    const DWORD attributes = GetFileAttributes(strFolder);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The user's cache folder of the program ($XDG_CACHE_HOME, else
// ~/.cache, then "Brevalincoursia").
CString UserCacheFolder()
{
    CString base = Environment("XDG_CACHE_HOME");
    if (base.IsEmpty() || base[0] != '/') {
        const CString home = Environment("HOME");
        base = home.IsEmpty() ? CString("/tmp") : home + "/.cache";
    }
    return base + "/Brevalincoursia";
}

// The path without its extension; a path without one gets ".cache", so
// that the folder is never the file itself.
CString FolderBesideFile(const CString& strPath)
{
    const int nSlash = std::max(strPath.ReverseFind('/'), strPath.ReverseFind('\\'));
    const int nDot = strPath.ReverseFind('.');
    if (nDot > nSlash + 1)
        return strPath.Left(nDot);
    return strPath + ".cache";
}

CString FileTitleOfFolder(const CString& strFolder)
{
    const int nSlash = std::max(strFolder.ReverseFind('/'), strFolder.ReverseFind('\\'));
    return strFolder.Mid(nSlash + 1);
}

void MakeFolder(const CString& strFolder)
{
    if (!FolderExists(strFolder)) {
        // The user's cache folder may not exist yet on a fresh account.
        const int nSlash = strFolder.ReverseFind('/');
        if (nSlash > 0 && !FolderExists(strFolder.Left(nSlash)))
            CreateDirectory(strFolder.Left(nSlash), nullptr);
        CreateDirectory(strFolder, nullptr);
    }
}

} // namespace

CMentoraView::CMentoraView()
{
    MapCommand(ID_EXECUTE_JUMP, &CMentoraView::OnExecuteJump);
    MapCommand(ID_FIRST_PAGE, &CMentoraView::OnFirstPage);
    MapCommand(ID_NEXT_PAGE_CMD, &CMentoraView::OnNextPage);
    MapCommand(ID_PREV_PAGE_CMD, &CMentoraView::OnPrevPage);
    MapCommand(ID_LAST_PAGE, &CMentoraView::OnLastPage);
    MapCommand(ID_SAVE_PAGE, &CMentoraView::OnSavePage);
    MapUpdateCommandUI(ID_NEXT_PAGE_CMD, &CMentoraView::OnUpdateNextPage);
    MapUpdateCommandUI(ID_PREV_PAGE_CMD, &CMentoraView::OnUpdatePrevPage);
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

void CMentoraView::ResetCourseState()
{
    if (m_nFirstPageTimer && m_hWnd) {
        KillTimer(m_nFirstPageTimer);
        m_nFirstPageTimer = 0;
    }
    DeleteCurrentPage();
    m_Course.RemoveAll(0);
    SetCurrentBook(nullptr);
    m_PageStack.Clear();
    m_Jump = PendingJump();
    m_nTestLevel = 0;
    m_pActiveEditor = nullptr;
    CloseMediaCache();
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

    ResetCourseState();
    CMentoraDoc* doc = GetDocument();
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
    m_CourseSettings.ApplyDisplay(TRUE);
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
        book->SetModified(TRUE);
        if (IsWriterMode() && !m_pStore->IsReadOnly())
            book->Save(0);
        if (!m_pCurrentBook)
            SetCurrentBook(book);
        m_Course.Add(book);
    }

    Trace().Printf("Writer Password");
    // The Reader password guards reading: it is asked when the course is
    // opened in Reader mode.
    if (!IsWriterMode() && m_CourseSettings.m_bReaderPassword == 1 && !AskReaderPassword()) {
        PostMessage(WM_COMMAND, ID_FILE_CLOSE);
        ShowWindow(SW_HIDE);
        return;
    }

    Trace().Printf("Go to first page.");
    m_nFirstPageTimer = SetTimer(FIRST_PAGE_TIMER, FIRST_PAGE_DELAY, nullptr);
}

void CMentoraView::ReadBooks()
{
    CAppFile list;
    list.SetMode(APPFILE_SUBFILE);
    if (list.OpenFile(m_pStore, "NAV.LST", CFile::modeRead)) {
        CThreadPriorityGuard priority;
        Trace().Printf("Reading nav objects from COURSE.LST");
        const DWORD nLength = std::min<DWORD>(list.GetLength(), 16u * 1024u * 1024u);
        std::vector<char> buffer(static_cast<size_t>(nLength) + 5, 0);
        list.Read(buffer.data(), nLength);
        list.Close();
        m_Course.LoadBooks(m_pStore, buffer.data(), "~");
        SetCurrentBook(m_Course.m_pCurrentBook);
        priority.Restore();
        return;
    }

    Trace().Printf("Reading Nav Objects.");
    std::vector<CString> names;
    CPmtSubFile dir(m_pStore);
    for (int n = dir.FindFirst(); n >= 0; n = dir.FindNext(n)) {
        const CString name = dir.EntryName();
        if (name.GetLength() >= 4 && name.Right(4) == ".NAV")
            names.push_back(name);
    }
    for (const CString& name : names) {
        auto* book = new (std::nothrow) CNavObjBase(m_pStore, -1);
        if (!book)
            return;
        book->SetFileName(name);
        book->SetStore(m_pStore);
        book->Load(1);
        if (!m_pCurrentBook)
            SetCurrentBook(book);
        m_Course.Add(book);
    }
}

BOOL CMentoraView::AskReaderPassword()
{
    CEnterPasswordDlg dlg(nullptr);
    dlg.m_bChecksumMode = 1;
    dlg.m_dwExpectedChecksum = m_CourseSettings.m_dwReaderPasswordCrc;
    return dlg.DoModal() == IDOK && dlg.m_bAccepted == 1;
}

void CMentoraView::OnTimer(UINT_PTR nIDEvent)
{
    if (m_nFirstPageTimer && nIDEvent == m_nFirstPageTimer) {
        KillTimer(m_nFirstPageTimer);
        m_nFirstPageTimer = 0;
        OnFirstPage();
        UpdateWindow();
        m_tFirstPage = std::chrono::steady_clock::now();
        return;
    }
    CView::OnTimer(nIDEvent);
}

void CMentoraView::OnClose()
{
    CTraceScope scope("CMentoraView::OnClose()");
    if (IsWriterMode() && m_pStore && m_pStore->IsOpen() && !m_pStore->IsReadOnly()) {
        OnSavePage();
        if (m_pCurrentBook)
            m_pCurrentBook->Save(0);
        m_Course.SaveBooks(m_pStore);
        m_CourseSettings.SaveSettings();
    }
    CView::OnClose();
}

void CMentoraView::OnDestroy()
{
    DeleteCurrentPage();
    AfxPumpPendingMessages();
    CView::OnDestroy();
}

void CMentoraView::OnSavePage()
{
    if (!IsWriterMode() || !m_pStore || !m_pStore->IsOpen() || m_pStore->IsReadOnly())
        return;
    if (m_pCurrentBook)
        m_pCurrentBook->Save(0);
    m_Course.SaveBooks(m_pStore);
    m_CourseSettings.SaveSettings();
}

// ---------------------------------------------------------------------------
// Pages

void CMentoraView::DeleteCurrentPage()
{
    m_pCurrentPage.reset();
    m_bPageShown = FALSE;
    m_nShownPage = -1;
}

void CMentoraView::GoToPage(int nIndex)
{
    if (m_pCurrentPage) {
        // Writer mode keeps the page's changes; Reader mode writes nothing.
        if (IsWriterMode() && m_pStore && !m_pStore->IsReadOnly())
            m_pCurrentPage->SavePage();
        DeleteCurrentPage();
    }
    m_pActiveEditor = nullptr;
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
        m_pActiveEditor = nullptr;
        UpdatePageTitle();
    }
    CWnd::Invalidate();
}

void CMentoraView::UpdatePageTitle()
{
    if (!m_bPageShown)
        return;
    CString name;
    if (m_pCurrentBook)
        name = m_pCurrentBook->GetPageName(m_pCurrentBook->GetCurrentPage());
    if (CMentoraDoc* doc = GetDocument())
        doc->SetTitleSuffix(name);
    if (m_pCurrentPage)
        m_pCurrentPage->SetPageName(name);
}

void CMentoraView::SetScreenSize(UINT nWidth, UINT nHeight, UINT nMode)
{
    if (auto* frame = dynamic_cast<CMainFrame*>(GetParentFrame())) {
        frame->SetFixedSize(static_cast<int>(nWidth), static_cast<int>(nHeight), nMode != SCREEN_NOT_LIMITED);
        if (nMode != SCREEN_NOT_LIMITED) {
            frame->MoveWindow(0, 0, static_cast<int>(nWidth), static_cast<int>(nHeight), TRUE);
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
    // The effects come with the presentation code; until then the page
    // comes on as a plain copy of its colour.
    FillClient(crFill);
    transition.CountDown();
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

void CMentoraView::OnDraw(CDC* pDC)
{
    CTraceScope scope("CMentoraView::OnDraw()");
    if (m_pCurrentPage)
        m_pCurrentPage->EraseBackground();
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
    if (IsWriterMode() && AreRegistrySettingsBound() && g_regWriterShowGrid.GetValue()) {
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
        for (UINT i = 0; i < nFiles; ++i) {
            char szPath[_MAX_PATH] = {};
            DragQueryFile(hDropInfo, i, szPath, sizeof(szPath));
            m_pCurrentPage->InsertMediaFile(point.x, point.y, szPath);
            point.x += 50;
            point.y += 25;
            if (point.x > rc.right) {
                point = CPoint(drop.x, nRowY);
                nRowY += 20;
            }
        }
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

// ---------------------------------------------------------------------------
// Navigation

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
    // The page history reaches the view through the model's services.
    ModelServices services = GetModelServices();
    services.requestJump = [this](int nKind, const CGuidValue& pageGuid, const CString& name, int nBookId,
                                  int nScope) { return RequestJump(nKind, pageGuid, name, nBookId, nScope); };
    services.postJumpCommand = [this] { PostJumpCommand(); };
    const ModelServicesInstaller view(services);
    m_PageStack.DoReturn(1);
}

void CMentoraView::OnFirstPage()
{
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

CString CMentoraView::GetPageDisplayName(int nBookId, const CGuidValue& pageGuid) const
{
    CNavObjBase* pBook = FindBookById(nBookId);
    if (!pBook)
        return CString();
    const int nIndex = pBook->FindPage(nBookId, pageGuid);
    return nIndex >= 0 ? pBook->GetPageName(nIndex) : CString();
}

void CMentoraView::OnExecuteJump()
{
    ExecutePendingJump();
}

int CMentoraView::ExecutePendingJump()
{
    if (!m_Jump.bPending)
        return 1;
    const PendingJump jump = m_Jump;
    m_Jump.bPending = 0;

    if (jump.nKind == JUMP_RETURN) {
        ReturnThroughPageStack();
        return 1;
    }

    CNavObjBase* target = nullptr;
    int nTarget = -1;
    if (jump.nKind == JUMP_START_TEST) {
        CString strTitle;
        std::unique_ptr<CNavObjBase> book(m_Course.BuildTestBook(jump.strName, m_pStore, strTitle));
        if (!book) {
            AfxMessageBox("Can't start configured test.", MB_OK | MB_ICONERROR);
        } else {
            m_Course.ClearAllScores();
            CStringArray userFields;
            if (BeginTest(strTitle, userFields, book->m_bRestrictUsers) != 1)
                return 0;
            book->CollectQuestions();
            book->GetScoreList().StartTest();
            target = book.release();
            m_Course.Add(target);
            nTarget = 0;
        }
    } else {
        target = m_Course.FindBookById(jump.nBookId);
        if (target)
            nTarget = target->FindPage(jump.nBookId, jump.PageGuid);
    }
    if (!target || nTarget == -1)
        return 0;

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

// ---------------------------------------------------------------------------
// Tests: the navigation's side of them

int CMentoraView::ConfirmLeaveTest()
{
    return 1;
}

void CMentoraView::FinishTest(int)
{
    m_nTestLevel = 0;
}

int CMentoraView::BeginTest(const CString&, CStringArray&, BOOL)
{
    m_nTestLevel = 1;
    return 1;
}

// ---------------------------------------------------------------------------
// Media cache

CString CMentoraView::GetMediaCacheFolder() const
{
    CMentoraDoc* doc = GetDocument();
    auto* app = dynamic_cast<CMentoraApp*>(AfxGetApp());
    if (app && app->m_bPackagedCourse == 1) {
        CString strExe;
        GetOwnExePath(strExe);
        return FolderBesideFile(strExe);
    }
    if (!doc || doc->GetCoursePath().IsEmpty())
        return UserCacheFolder() + "/BADCACHE";
    return FolderBesideFile(doc->GetCoursePath());
}

CString CMentoraView::FallbackCacheFolder(const CString& strFolder)
{
    // The temporary folders of the original layout become the user's
    // runtime folder, else the user's cache folder.
    const CString strName = FileTitleOfFolder(strFolder);
    const CString runtime = Environment("XDG_RUNTIME_DIR");
    if (!runtime.IsEmpty() && runtime[0] == '/' && FolderExists(runtime))
        return runtime + "/Brevalincoursia-" + strName;
    return UserCacheFolder() + "/" + strName;
}

void CMentoraView::OpenMediaCache()
{
    CWaitCursor wait;
    CString strFolder = GetMediaCacheFolder();
    CString strIndex = strFolder + "/mmcache.idx";
    MakeFolder(strFolder);
    m_MediaCache.SetCacheFolder(strFolder);
    if (m_MediaCache.Open(strIndex) || (m_MediaCache.Create(strIndex) == 1 && m_MediaCache.Open(strIndex))) {
        m_bCacheOpen = TRUE;
        return;
    }

    strFolder = FallbackCacheFolder(strFolder);
    strIndex = strFolder + "/mmcache.idx";
    MakeFolder(strFolder);
    m_MediaCache.SetCacheFolder(strFolder);
    if (m_MediaCache.Open(strIndex)) {
        m_bCacheOpen = TRUE;
    } else {
        if (!m_MediaCache.Create(strIndex)) {
            CString text;
            text.Format("Can't create Multimedia File Cache in\n%s.", strFolder.GetString());
            AfxMessageBox(text, MB_OK | MB_ICONSTOP);
        }
        if (m_MediaCache.Open(strIndex))
            m_bCacheOpen = TRUE;
    }
    if (!m_bCacheOpen)
        AfxMessageBox("Error: Can't create MultiMedia cache file.", MB_OK | MB_ICONSTOP);
}

void CMentoraView::CloseMediaCache()
{
    if (!m_bCacheOpen)
        return;
    m_bCacheOpen = FALSE;
    const CString strFolder = m_MediaCache.GetCacheFolder();
    m_MediaCache.Close(1);
    RemoveDirectory(strFolder); // only when empty; other instances may still use it
}

int CMentoraView::GetCachedMediaPath(const CString& strMediaName, CString& strPath)
{
    CWaitCursor wait;
    if (!m_bCacheOpen)
        OpenMediaCache();
    if (!m_bCacheOpen)
        return 0;
    const BOOL bCached = m_MediaCache.IsCached(strMediaName);
    m_MediaCache.Lock();
    m_MediaCache.MakeKey(strMediaName, strPath);
    if (bCached) {
        m_MediaCache.Unlock();
        return 1;
    }
    if (!m_pStore || !CAppFile::SubFileExists(m_pStore, strMediaName)) {
        m_MediaCache.Unlock();
        return 0;
    }
    CCopyProgressDlg dlg(nullptr);
    dlg.m_strTitle = "Please Wait";
    dlg.m_pSourceStore = m_pStore;
    dlg.m_pDestStore = m_pStore;
    dlg.m_nSourceMode = APPFILE_SUBFILE;
    dlg.m_nDestMode = APPFILE_DISK;
    dlg.AddFilePair(strMediaName, strPath);
    if (dlg.DoModal() == IDOK) {
        CString strRegistered = strPath;
        m_MediaCache.GetCacheFile(strMediaName, strRegistered, 0);
    }
    m_MediaCache.Unlock();
    return 1;
}
