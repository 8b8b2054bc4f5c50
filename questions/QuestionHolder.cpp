/*
 * Runs the frame window round one question element on a page and passes work on to the inner page
 * or control inside it. CreateHolder builds one inner element from m_nKind, and most other methods
 * act on whichever pointer is set. The frame's place lives in m_x, m_y, m_cx and m_cy, in the
 * tracker and in the inner element's size, so a change of size has to reach all of them, as
 * LoadSaveData, MoveFrame and a drag in OnLButtonDown see to. Editing and dragging need Writer
 * mode, and a deletion is posted to the view as a request.
 */
#include "questions/QuestionHolder.h"

#include "foundation/ui/WindowHelpers.h"
#include "platform/core/Modal.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Pen.h"
#include "platform/ui/Messages.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/WindowApi.h"
#include "questions/DBScoreDisplay.h"
#include "questions/ExplorerCtrl.h"
#include "questions/FibQuestionPage.h"
#include "questions/ListQuestionPage.h"
#include "questions/MatchQuestionPage.h"
#include "questions/McQuestionPage.h"
#include "questions/QuestionElement.h"
#include "questions/QuestionServices.h"
#include "questions/QuestionVariables.h"
#include "questions/ScoreBinding.h"
#include "questions/StreamingMedia.h"
#include "questions/StreamingMedia.h"
#include "questions/StreamingMediaExport.h"
#include "store/DataChunk.h"
#include "store/model/PageHost.h"

#include <algorithm>

CQuestionHolder::CQuestionHolder(CDataChunk& record) : m_Record(record) {}

// The inner windows go first, while their parent still exists. The frame is destroyed here rather
// than in the base destructor, so that this class's OnDestroy still runs and stops the timer.
CQuestionHolder::~CQuestionHolder()
{
    DestroyElement();
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CQuestionHolder::IsWriterMode() const
{
    // A holder without a host, or whose host has no window, counts as not in Writer mode, which
    // turns editing off.
    return m_pHost != nullptr && m_pHost->HasWindow() && !m_pHost->IsReaderMode();
}

// Call it once, after kind, host and book are set: the kind chooses the inner element, and each
// call doubles the handle size. FALSE means that the frame or an inner page could not be made.
BOOL CQuestionHolder::CreateHolder(const CRect& rect, CWnd* pParent, UINT nID)
{
    // SS_NOTIFY lets the static control receive mouse messages; without it clicks would pass
    // through to the parent. WS_CLIPSIBLINGS keeps it from painting over elements that overlap it.
    if (!CWnd::CreateEx(WS_EX_TRANSPARENT, "STATIC", "Base", WS_CHILD | SS_NOTIFY | WS_CLIPSIBLINGS, rect, pParent, nID))
        return FALSE;
    m_Tracker.m_nHandleSize *= 2;
    m_Tracker.m_nStyle = CElementTracker::dottedLine | CElementTracker::resizeInside;
    SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // The handles stand inside the one-pixel frame, as after every move:
    // the window is the tracked rectangle with its frame round it.
    m_Tracker.SetTrackerRect(1, 1, rect.Width() - 1, rect.Height() - 1);
    // Leaves 10 pixels on each side for the frame and its handles: a frame of 300 by 100 gives an
    // inner page of 280 by 80.
    const CRect rcElement(10, 10, rect.Width() - 10, rect.Height() - 10);
    switch (m_nKind) {
    case QUESTION_TYPE_MC:
    case QUESTION_TYPE_ORDERED:
    case QUESTION_TYPE_TRUE_FALSE:
    case QUESTION_TYPE_MMC: {
        // One page class serves four kinds, told apart by style: 0 multiple choice, 1 true/false,
        // 2 ordered, 3 multiple multiple choice.
        const int nStyle = m_nKind == QUESTION_TYPE_MC ? 0 : m_nKind == QUESTION_TYPE_TRUE_FALSE ? 1
                           : m_nKind == QUESTION_TYPE_ORDERED                                     ? 2
                                                                                                  : 3;
        m_pMc = std::make_unique<CMcQuestionPage>(this, nStyle);
        m_pMc->SetRecord(&m_Record);
        m_pMc->SetBook(m_pBook);
        // After a failure the page object stays without a window, which is one reason why
        // DestroyElement tests the handle before it destroys anything.
        if (!m_pMc->CreatePage(this))
            return FALSE;
        m_pMc->MoveAndScale(rcElement, TRUE);
        m_pMc->ShowWindow(SW_SHOW);
        return TRUE;
    }
    case QUESTION_TYPE_FIB:
        m_pFib = std::make_unique<CFibQuestionPage>(this);
        m_pFib->SetRecord(&m_Record);
        m_pFib->SetBook(m_pBook);
        if (!m_pFib->CreatePage(this))
            return FALSE;
        m_pFib->MoveAndScale(rcElement, TRUE);
        m_pFib->ShowWindow(SW_SHOW);
        return TRUE;
    case QUESTION_TYPE_MATCH:
        m_pMatch = std::make_unique<CMatchQuestionPage>(this);
        m_pMatch->SetRecord(&m_Record);
        if (!m_pMatch->CreatePage(this))
            return FALSE;
        m_pMatch->MoveToRect(rcElement, TRUE);
        m_pMatch->ShowWindow(SW_SHOW);
        return TRUE;
    case QUESTION_TYPE_LIST:
        m_pList = std::make_unique<CListQuestionPage>(this);
        m_pList->SetRecord(&m_Record);
        if (!m_pList->CreatePage(this))
            return FALSE;
        m_pList->MoveToRect(rcElement, TRUE);
        m_pList->ShowWindow(SW_SHOW);
        return TRUE;
    case QUESTION_TYPE_SCORE:
        m_pScore = std::make_unique<CDBScoreDisplay>(this);
        m_pScore->SetRecord(&m_Record);
        if (!m_pScore->CreatePage(this))
            return FALSE;
        m_pScore->MoveAndScale(rcElement, TRUE);
        m_pScore->ShowWindow(SW_SHOW);
        return TRUE;
    case QUESTION_TYPE_BROWSER:
    case QUESTION_TYPE_STREAMING:
        // Web elements get the whole client area rather than the inset rectangle.
        return CreateWebElement(CRect(0, 0, rect.Width(), rect.Height()));
    default:
        // The frame stays on the page with no inner element, and the creation still counts as
        // done.
        AfxMessageBox("Undefined Question Type", MB_OK | MB_ICONSTOP);
        return TRUE;
    }
}

int CQuestionHolder::Edit()
{
    if (!IsWriterMode())
        return IDCANCEL;
    if (m_pMc)
        return m_pMc->OpenEditor(0);
    if (m_pFib)
        return m_pFib->OpenEditor();
    if (m_pMatch)
        return m_pMatch->OpenEditor();
    // List and score elements have no editor here. Browser and streaming elements are set up by a
    // right click instead, see OnRButtonDown.
    return IDCANCEL;
}

// Saving lets the inner element write first and then adds the frame's fields. Loading goes the
// same way round and ends by applying the frame to the window, tracker and inner element.
void CQuestionHolder::LoadSaveData(BOOL bSave)
{
    if (bSave) {
        if (m_pMc)
            m_pMc->LoadSaveData(TRUE);
        if (m_pFib)
            m_pFib->LoadSaveData(TRUE);
        if (m_pScore)
            m_pScore->LoadSaveData(TRUE);
        if (m_pMatch)
            m_pMatch->LoadSaveData(TRUE);
        if (m_pBrowser)
            m_pBrowser->UpdateDataChunk(TRUE);
        if (m_pStreaming)
            m_pStreaming->UpdateDataChunk(TRUE);
        if (m_pList)
            m_pList->LoadSaveData(TRUE);
        // Without a window the values last loaded or set are written.
        if (GetSafeHwnd() != nullptr) {
            // The position as the window stands, after any move.
            const CRect rc = WindowRectInParent(*this);
            m_x = rc.left;
            m_y = rc.top;
            m_cx = rc.Width();
            m_cy = rc.Height();
            // A browser's frame is always drawn over the page (see
            // SetFrameStyle): its own setting is kept as it was.
            if (m_nKind != QUESTION_TYPE_BROWSER)
                m_bTransparent = (GetExStyle() & WS_EX_TRANSPARENT) != 0 ? 1 : 0;
        }
        m_Record.SetInt(DC_APP_DB_XPOS, m_x);
        m_Record.SetInt(DC_APP_DB_YPOS, m_y);
        m_Record.SetInt(DC_APP_DB_WIDTH, m_cx);
        m_Record.SetInt(DC_APP_DB_HEIGHT, m_cy);
        m_Record.SetInt(DC_DB_TRANSPARENT, m_bTransparent);
        m_Record.SetInt(DC_QUEST_BORDER, m_nBorder);
        m_Record.SetInt(DC_QUEST_BOOKID, m_nBookId);
        // The page's GUID is stored as four integers whose bits survive the cast. Loading reads
        // back neither these nor the book id; CQuestionElement sets both from its context.
        DWORD d[4];
        m_PageGuid.GetDWords(d[0], d[1], d[2], d[3]);
        const int ids[4] = {DC_QUEST_PAGE_GUID1, DC_QUEST_PAGE_GUID2, DC_QUEST_PAGE_GUID3, DC_QUEST_PAGE_GUID4};
        for (int i = 0; i < 4; ++i)
            m_Record.SetInt(ids[i], static_cast<int>(d[i]));
        return;
    }

    if (m_pMc)
        m_pMc->LoadSaveData(FALSE);
    if (m_pFib)
        m_pFib->LoadSaveData(FALSE);
    if (m_pScore)
        m_pScore->LoadSaveData(FALSE);
    if (m_pMatch)
        m_pMatch->LoadSaveData(FALSE);
    if (m_pStreaming)
        m_pStreaming->UpdateDataChunk(FALSE);
    if (m_pBrowser) {
        m_pBrowser->UpdateDataChunk(FALSE);
        // The browser navigates once its settings have been read from the record, not before.
        m_pBrowser->NavigateToUrl();
    }
    if (m_pList)
        m_pList->LoadSaveData(FALSE);
    m_Record.GetInt(DC_APP_DB_XPOS, m_x);
    m_Record.GetInt(DC_APP_DB_YPOS, m_y);
    m_Record.GetInt(DC_APP_DB_WIDTH, m_cx);
    m_Record.GetInt(DC_APP_DB_HEIGHT, m_cy);
    // Read into locals because SetFrameStyle compares the new border with m_nBorder; reading
    // straight into the member would hide the change from it.
    int bTransparent = m_bTransparent;
    int nBorder = m_nBorder;
    m_Record.GetInt(DC_DB_TRANSPARENT, bTransparent);
    m_Record.GetInt(DC_QUEST_BORDER, nBorder);
    // A damaged record cannot make the frame vanish or cover the world.
    m_cx = std::clamp(m_cx, 25, 32767);
    // A stored 0 becomes 25 and 40000 becomes 32767. At 25 the inner rectangle still runs from 10
    // to 15, so it does not turn inside out.
    m_cy = std::clamp(m_cy, 25, 32767);
    // Comes before the window test because it also stores both values for a holder without a
    // window.
    SetFrameStyle(bTransparent, nBorder);
    if (GetSafeHwnd() == nullptr)
        return;
    // Each load raises the frame to the top, so of several elements loaded in turn the last one
    // lies uppermost.
    SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    m_Tracker.SetTrackerRect(1, 1, m_cx - 1, m_cy - 1);
    MoveWindow(m_x, m_y, m_cx, m_cy, TRUE);
    PlaceElement(CRect(10, 10, m_cx - 10, m_cy - 10));
}

// The rectangle serves the five page types; browser and streaming elements take their size from
// m_cx and m_cy, so callers must update those first.
void CQuestionHolder::PlaceElement(const CRect& rc)
{
    const int cx = m_cx;
    const int cy = m_cy;
    if (m_pMc)
        m_pMc->MoveAndScale(rc, TRUE);
    if (m_pFib)
        m_pFib->MoveAndScale(rc, TRUE);
    if (m_pScore)
        m_pScore->MoveAndScale(rc, TRUE);
    if (m_pMatch)
        m_pMatch->MoveToRect(rc, TRUE);
    if (m_pList)
        m_pList->MoveToRect(rc, TRUE);
    // The browser and the streaming placeholder cover the whole frame; in
    // Writer mode the browser, which keeps the mouse to itself, leaves a
    // border by which the author grips the frame.
    if (m_pBrowser && m_pBrowser->GetSafeHwnd() != nullptr) {
        const CRect rcBrowser = BrowserRect(cx, cy);
        m_pBrowser->MoveWindow(&rcBrowser, TRUE);
    }
    if (m_pStreaming && m_pStreaming->GetSafeHwnd() != nullptr)
        m_pStreaming->MoveWindow(0, 0, cx, cy, TRUE);
}

// The window's placing, the painting and the click test all use this rectangle, so they agree on
// where the browser stands. In Writer mode a frame of 300 by 100 gives 8, 8 to 292, 92. If either
// side is 32 pixels or less no border is taken off, so that a small browser keeps its area.
CRect CQuestionHolder::BrowserRect(int cx, int cy) const
{
    constexpr int kWriterGrip = 8;
    CRect rc(0, 0, cx, cy);
    if (IsWriterMode() && cx > 4 * kWriterGrip && cy > 4 * kWriterGrip)
        rc.DeflateRect(kWriterGrip, kWriterGrip);
    return rc;
}

BOOL CQuestionHolder::CreateWebElement(const CRect& rcClient)
{
    // An element whose window cannot be made is dropped; the holder shows
    // its placeholder instead.
    if (m_nKind == QUESTION_TYPE_BROWSER) {
        m_pBrowser = std::make_unique<CExplorerCtrl>();
        m_pBrowser->SetRecord(&m_Record);
        if (m_pHost != nullptr)
            m_pBrowser->SetCourse(m_pHost->GetDocumentPathName());
        // The size given here is provisional; the browser is moved to its real rectangle as soon
        // as it exists. TRUE after a failure keeps the element and its record on the page.
        if (!m_pBrowser->Create("QX-Browser", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 100), this, 7000)) {
            m_pBrowser.reset();
            return TRUE;
        }
        const CRect rcBrowser = BrowserRect(rcClient.Width(), rcClient.Height());
        m_pBrowser->MoveWindow(&rcBrowser, TRUE);
        m_pBrowser->ShowWindow(SW_SHOW);
        // Ticks twice a second; OnTimer passes on every second tick, and OnDestroy stops it.
        m_nReloadTimer = SetTimer(1, 500, nullptr);
        return TRUE;
    }
    m_pStreaming = std::make_unique<CStreamingMedia>(this);
    m_pStreaming->SetRecord(&m_Record);
    if (!m_pStreaming->CreatePlaceholder(CRect(0, 0, 300, 100), this, 7000)) {
        m_pStreaming.reset();
        return TRUE;
    }
    m_pStreaming->MoveWindow(&rcClient, TRUE);
    m_pStreaming->ShowWindow(SW_SHOW);
    return TRUE;
}

namespace {

void MarkCourseModified()
{
    // The callback is optional, so without one a change is simply not reported.
    const QuestionServices& services = GetQuestionServices();
    if (services.markModified)
        services.markModified();
}

} // namespace

void CQuestionHolder::OnRButtonDown(UINT nFlags, CPoint point)
{
    // Readers neither change nor delete elements.
    if (!IsWriterMode() || (!m_pBrowser && !m_pStreaming)) {
        CWnd::OnRButtonDown(nFlags, point);
        return;
    }
    BOOL bDelete = FALSE;
    if (m_pBrowser) {
        // A confirmed change is marked in the course and shown at once by navigating again.
        if (m_pBrowser->Configure()) {
            MarkCourseModified();
            m_pBrowser->NavigateToUrl();
        }
        bDelete = m_pBrowser->IsDeleteRequested();
    } else {
        // The store is taken from the host anew each time, just before the dialog that uses it
        // opens.
        m_pStreaming->m_pPageStore = m_pHost != nullptr ? m_pHost->GetDocumentStore() : nullptr;
        if (m_pStreaming->EditProperties())
            MarkCourseModified();
        bDelete = m_pStreaming->IsDeleteRequested();
    }
    // Asked after the dialog has closed, whether or not settings were changed, since the delete
    // choice is kept apart from the dialog's result.
    if (bDelete)
        RequestDelete();
}

void CQuestionHolder::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != 1 || !m_pBrowser) {
        CWnd::OnTimer(nIDEvent);
        return;
    }
    // The first tick makes the count 1 and does nothing, the second makes it 2 and passes on, so
    // with a 500 ms timer OnReloadTick runs about once a second.
    if (++m_nReloadHalfTicks % 2 == 0)
        m_pBrowser->OnReloadTick();
}

BOOL CQuestionHolder::OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct)
{
    // In Reader mode a message with dwData 0 makes the browser load its page again. The data
    // itself is not looked at, and the base class gets the message in either case.
    if (pCopyDataStruct != nullptr && pCopyDataStruct->dwData == 0 && m_pBrowser && !IsWriterMode())
        m_pBrowser->NavigateToUrl();
    return CWnd::OnCopyData(pWnd, pCopyDataStruct);
}

void CQuestionHolder::OnDestroy()
{
    // The id is cleared with the timer, so it is not killed twice.
    if (m_nReloadTimer != 0) {
        KillTimer(m_nReloadTimer);
        m_nReloadTimer = 0;
    }
    CWnd::OnDestroy();
}

void CQuestionHolder::SetFrameStyle(int bTransparent, int nBorder)
{
    // Compared before the member is overwritten, for the comparison decides on the redraw below.
    BOOL bChanged = nBorder != m_nBorder;
    m_nBorder = nBorder;
    m_bTransparent = bTransparent ? 1 : 0;
    if (GetSafeHwnd() == nullptr)
        return;
    // A browser's frame composes over the course's page whatever its
    // setting: where the browser stands, the page shows until the browser's
    // own page comes (the frame paints only its border).
    const BOOL bWanted = bTransparent || m_nKind == QUESTION_TYPE_BROWSER;
    const BOOL bIs = (GetExStyle() & WS_EX_TRANSPARENT) != 0;
    // Both sides are 0 or 1, so they compare directly. A browser with m_bTransparent 0 still gets
    // the window style here, while the member keeps its 0 for saving.
    if (bIs != bWanted) {
        ModifyStyleEx(bWanted ? 0 : WS_EX_TRANSPARENT, bWanted ? WS_EX_TRANSPARENT : 0);
        bChanged = TRUE;
    }
    // A changed extended style does not redraw by itself. Hiding the frame makes the page beneath
    // repaint as well, and showing it draws the frame anew; a frame that was hidden stays hidden.
    if (bChanged && IsWindowVisible()) {
        ShowWindow(SW_HIDE);
        ShowWindow(SW_SHOW);
    }
}

BOOL CQuestionHolder::IsElementHidden() const
{
    // The hidden option counts for the multiple-choice family; other kinds report that they are
    // not hidden.
    return m_pMc && m_pMc->GetData().m_Header.m_bHidden != 0;
}

CString CQuestionHolder::GetElementId() const
{
    if (m_pMc)
        return m_pMc->GetData().m_Header.GetIdText();
    if (m_pFib)
        return m_pFib->GetData().m_Header.GetIdText();
    if (m_pMatch)
        return m_pMatch->GetData().m_Header.GetIdText();
    // List elements share one fixed id, so it cannot tell two of them apart. Score, browser and
    // streaming elements give an empty id.
    if (m_nKind == QUESTION_TYPE_LIST)
        return "ListQuestion";
    return CString();
}

CString CQuestionHolder::GetElementName() const
{
    if (m_pMc)
        return m_pMc->GetData().m_Header.m_strName;
    if (m_pFib)
        return m_pFib->GetData().m_Header.m_strName;
    if (m_pMatch)
        return m_pMatch->GetData().m_Header.m_strName;
    if (m_nKind == QUESTION_TYPE_LIST)
        return "ListQuestion";
    return CString();
}

CString CQuestionHolder::GetTypeName(int nKind)
{
    // Indexed by the kind's number, so the order must follow the question type values: 0 gives
    // "Multiple Choice" and 9 "Streaming Media". A number outside 0 to 9 gives an empty name.
    static const char* const names[] = {"Multiple Choice", "Fill in the Blank", "Web Browser", "ListQuestion",
                                        "Ordered",         "True / False",      "Multiple Multiple Choice",
                                        "ScoreDisplay",    "Matching",          "Streaming Media"};
    return nKind >= 0 && nKind < 10 ? CString(names[nKind]) : CString();
}

CString CQuestionHolder::GetElementTypeName() const
{
    return GetTypeName(m_nKind);
}

int CQuestionHolder::GetAnswerCount() const
{
    // ListPageQuestions relies on the 0 to leave the answers of other kinds out.
    return m_pMc ? m_pMc->GetAnswerCount() : 0;
}

CString CQuestionHolder::GetAnswerListText(int nIndex, BOOL bIdOnly) const
{
    return m_pMc ? m_pMc->GetAnswerListText(nIndex, bIdOnly) : CString();
}

void CQuestionHolder::HandInAnswer()
{
    // Trying out a question in Writer mode must not store a score in the book.
    if (IsWriterMode())
        return;
    if (m_pMc)
        CScoreBinding::Store(m_pMc->GetScore(), m_pBook);
    if (m_pFib)
        CScoreBinding::Store(m_pFib->GetScore(), m_pBook);
    if (m_pMatch)
        CScoreBinding::Store(m_pMatch->GetScore(), m_pBook);
}

void CQuestionHolder::LinkAnswer(const CString& strAnswerId)
{
    if (m_pMc)
        m_pMc->SelectAnswerById(strAnswerId);
}

void CQuestionHolder::FixJumpLinks()
{
    if (m_pMc)
        m_pMc->FixJumpLinks();
    if (m_pFib)
        m_pFib->FixJumpLinks();
}

void CQuestionHolder::ExportHtmlSecondaryFiles(const CString& strFolder)
{
    if (m_pStreaming)
        CQuestionElement::StreamingExportOf(*m_pStreaming).ExportHtmlSecondaryFiles(strFolder);
}

void CQuestionHolder::InvalidateWithParent(BOOL bErase)
{
    if (GetSafeHwnd() == nullptr)
        return;
    // The frame may be transparent, so the parent has to repaint what shows through it, or old
    // drawing would remain. The parent is erased in any case; bErase applies to the frame alone.
    if (CWnd* pParent = GetParent())
        pParent->Invalidate(TRUE);
    Invalidate(bErase);
}

// Sets the flag that IsDeleteRequested reports, then posts the frame's handle to the view. Posting
// lets the calling handler finish before the view acts; without a view the flag alone is set.
void CQuestionHolder::RequestDelete()
{
    m_bDeleteRequested = TRUE;
    CWnd* pView = m_pHost != nullptr ? m_pHost->GetViewWindow() : nullptr;
    if (pView != nullptr && pView->GetSafeHwnd() != nullptr)
        pView->PostMessage(WM_COMMAND, ID_DELETE_ELEMENT, reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

// Paints from back to front: background, placeholder text, border, and last the tracker's handles,
// so that nothing covers the handles.
void CQuestionHolder::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    const BOOL bPlaceholder = m_nKind == QUESTION_TYPE_BROWSER || m_nKind == QUESTION_TYPE_STREAMING;
    // A browser that is there stands over the course's page: until its
    // page comes, the course's page shows where it stands (never a box of
    // the holder's); in Writer mode the border it leaves is the frame the
    // author grips.
    const BOOL bBrowserShown = m_pBrowser && m_pBrowser->GetSafeHwnd() != nullptr && !m_pBrowser->IsRefused();
    if (bBrowserShown) {
        // For a 300 by 100 frame in Writer mode the bands are rows 0 to 8 and 92 to 100, and
        // between them columns 0 to 8 and 292 to 300. In Reader mode the browser fills the frame,
        // so all four are empty and nothing is painted.
        const CRect rcBrowser = BrowserRect(rc.Width(), rc.Height());
        for (const CRect& band : {CRect(rc.left, rc.top, rc.right, rcBrowser.top),
                                  CRect(rc.left, rcBrowser.bottom, rc.right, rc.bottom),
                                  CRect(rc.left, rcBrowser.top, rcBrowser.left, rcBrowser.bottom),
                                  CRect(rcBrowser.right, rcBrowser.top, rc.right, rcBrowser.bottom)})
            if (!band.IsRectEmpty())
                dc.FillSolidRect(&band, RGB(128, 128, 128));
    } else if (bPlaceholder || !m_bTransparent) {
        dc.FillSolidRect(&rc, RGB(128, 128, 128));
    }
    if (bPlaceholder && !bBrowserShown) {
        dc.SetTextColor(RGB(255, 255, 255));
        dc.SetBkColor(RGB(128, 128, 128));
        const BOOL bWriter = IsWriterMode();
        // Entries left null are skipped when the text is drawn.
        const char* lines[3] = {};
        if (m_nKind == QUESTION_TYPE_STREAMING) {
            lines[0] = "Streaming Media Control";
            lines[1] = bWriter ? "Right Click to edit properties." : "Streaming Media is not yet visible in Reader mode.";
            lines[2] = bWriter ? nullptr : "Export to html to view.";
        } else if (m_pBrowser && m_pBrowser->IsRefused()) {
            // The reader (or author) chose not to see the page of this
            // computer; a click asks again.
            lines[0] = "The page of this computer was not shown.";
            lines[1] = "Click here to be asked again.";
        } else if (bWriter) {
            lines[0] = "Web Browser Control";
            lines[1] = "Right Click to edit properties.";
            lines[2] = "(Shown by the web browser module)";
        } else if (!m_pBrowser) {
            // Only a browser that could not be made leaves the reader
            // without the page.
            lines[0] = "Web Browser Control";
            lines[1] = "This computer could not load the";
            lines[2] = "program's web browser module.";
        }
        // The text stays inside the box: 20 pixels in from each side (in
        // Writer mode the browser leaves a border of the box uncovered,
        // where nothing of the text beneath it may show), a line that is
        // too long ends in an ellipsis, and lines below the box are left
        // out.
        const CRect rcText(20, 0, rc.right - 20, rc.bottom);
        // A box 40 pixels wide or less has nothing left between the margins and gets no text.
        if (rcText.Width() > 0) {
            const int nSaved = dc.SaveDC();
            dc.IntersectClipRect(&rcText);
            for (int i = 0; i < 3; ++i) {
                if (lines[i] == nullptr)
                    continue;
                // The lines start at 45, 60 and 75. In a box 70 pixels high the first two are
                // drawn, and the third ends the loop.
                CRect rcLine(rcText.left, 45 + 15 * i, rcText.right, rcText.bottom);
                if (rcLine.top >= rcText.bottom)
                    break;
                dc.DrawText(lines[i], static_cast<int>(strlen(lines[i])), &rcLine,
                            DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
            }
            // Takes the clipping away again; otherwise the border and the handles would be cut off
            // at the text's margins.
            dc.RestoreDC(nSaved);
        }
    }
    if (m_nBorder == 1) {
        CPen white(PS_SOLID, 1, RGB(255, 255, 255));
        CPen black(PS_SOLID, 1, RGB(0, 0, 0));
        CPen* pOld = dc.SelectObject(&white);
        // The right and bottom edges of the client rectangle lie just outside the window, so the
        // lines run one pixel further in. White goes along the right and bottom, black along the
        // left and top.
        dc.MoveTo(rc.right - 1, rc.top);
        dc.LineTo(rc.right - 1, rc.bottom - 1);
        dc.LineTo(rc.left, rc.bottom - 1);
        dc.SelectObject(&black);
        dc.MoveTo(rc.left, rc.bottom - 1);
        dc.LineTo(rc.left, rc.top);
        dc.LineTo(rc.right - 1, rc.top);
        // The old pen goes back before the two local pens are destroyed, since GDI does not delete
        // a pen that is still selected.
        dc.SelectObject(pOld);
    } else if (m_nBorder == 2) {
        dc.Draw3dRect(&rc, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    }
    if (m_bSelected && IsWriterMode())
        m_Tracker.Draw(&dc);
}

BOOL CQuestionHolder::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (IsWriterMode() && m_bSelected) {
        CPoint point;
        ::GetCursorPos(&point);
        ScreenToClient(&point);
        const int nHit = m_Tracker.HitTest(point);
        // A hit on a handle takes the tracker's cursor at once, even over a child window. A hit in
        // the middle does so just where no visible child lies under the mouse, and a miss goes to
        // the base class.
        if (nHit != CElementTracker::hitNothing && nHit != CElementTracker::hitMiddle) {
            if (m_Tracker.SetCursor(this, nHitTest))
                return TRUE;
        } else if (nHit == CElementTracker::hitMiddle) {
            // Over the question's own controls the controls' cursor stays.
            CPoint screen = point;
            // GetWindowRect gives screen coordinates, so the point is turned back into them for
            // the comparison.
            ClientToScreen(&screen);
            BOOL bOverChild = FALSE;
            for (CWnd* pChild = GetWindow(GW_CHILD); pChild != nullptr && !bOverChild;
                 pChild = pChild->GetWindow(GW_HWNDNEXT)) {
                CRect rcChild;
                pChild->GetWindowRect(&rcChild);
                bOverChild = pChild->IsWindowVisible() && rcChild.PtInRect(screen);
            }
            if (!bOverChild && m_Tracker.SetCursor(this, nHitTest))
                return TRUE;
        }
    }
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

void CQuestionHolder::OnLButtonDown(UINT nFlags, CPoint point)
{
    // A click on the note of a refused page of this computer asks again
    // (in Writer mode the handles of a selected frame still move it).
    CRect rcClient;
    GetClientRect(&rcClient);
    // The area that asks again is the browser's rectangle, not the whole frame. A handle of a
    // selected frame in Writer mode is left out, so the click reaches the tracker below.
    if (m_pBrowser && m_pBrowser->IsRefused() && BrowserRect(rcClient.Width(), rcClient.Height()).PtInRect(point) &&
        !(IsWriterMode() && m_bSelected && m_Tracker.HitTest(point) != CElementTracker::hitMiddle &&
          m_Tracker.HitTest(point) != CElementTracker::hitNothing)) {
        m_pBrowser->AskAgain();
        return;
    }
    // The parent is passed to Track as the window that bounds or shows the drag. The frame's
    // values are updated before FitToFrame, which sizes the inner element and the tracker from
    // m_cx and m_cy.
    if (IsWriterMode() && m_bSelected && m_Tracker.Track(this, point.x, point.y, FALSE, GetParent())) {
        const CRect rc = m_Tracker.MoveToTrackedRect(this);
        m_x = rc.left;
        m_y = rc.top;
        m_cx = rc.Width();
        m_cy = rc.Height();
        FitToFrame();
        if (const auto& markModified = GetQuestionServices().markModified)
            markModified();
    }
    // Runs after a plain click as well as after a drag, so that traces of either are painted over.
    InvalidateWithParent(TRUE);
    CWnd::OnLButtonDown(nFlags, point);
}

void CQuestionHolder::MoveFrame(const CRect& rc, BOOL bRepaint)
{
    if (GetSafeHwnd() == nullptr)
        return;
    // Taken before the move. It is in screen coordinates while rc is in the parent's, so just the
    // sizes may be compared.
    CRect was;
    GetWindowRect(&was);
    MoveWindow(&rc, bRepaint);
    m_x = rc.left;
    m_y = rc.top;
    m_cx = rc.Width();
    m_cy = rc.Height();
    // Children are placed relative to the frame, so a move without a change of size needs no new
    // layout.
    if (was.Width() == rc.Width() && was.Height() == rc.Height())
        return;
    FitToFrame();
    InvalidateWithParent(TRUE);
}

// Call it after m_cx and m_cy are set. A frame of 300 by 100 gives an inner rectangle of 11, 11 to
// 290, 90 and a tracker from 1, 1 to 299, 99.
void CQuestionHolder::FitToFrame()
{
    PlaceElement(CRect(11, 11, m_cx - 10, m_cy - 10));
    // The handles stand where the frame now is.
    m_Tracker.SetTrackerRect(1, 1, m_cx - 1, m_cy - 1);
}

// Destroys the pages' windows before their objects are freed and leaves all pointers null, so a
// second call, as from the destructor after OnClose, finds nothing to do.
void CQuestionHolder::DestroyElement()
{
    if (m_pMc && m_pMc->GetSafeHwnd() != nullptr)
        m_pMc->DestroyWindow();
    if (m_pFib && m_pFib->GetSafeHwnd() != nullptr)
        m_pFib->DestroyWindow();
    if (m_pScore && m_pScore->GetSafeHwnd() != nullptr)
        m_pScore->DestroyWindow();
    if (m_pMatch && m_pMatch->GetSafeHwnd() != nullptr)
        m_pMatch->DestroyWindow();
    m_pBrowser.reset();
    m_pStreaming.reset();
    if (m_pList && m_pList->GetSafeHwnd() != nullptr)
        m_pList->DestroyWindow();
    m_pList.reset();
    m_pMatch.reset();
    m_pMc.reset();
    m_pFib.reset();
    m_pScore.reset();
}

void CQuestionHolder::OnClose()
{
    // The inner element goes before the base class closes the frame that is its parent.
    DestroyElement();
    CWnd::OnClose();
}
