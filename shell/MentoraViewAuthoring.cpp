// The view's authoring commands beyond inserting elements: the course
// properties, the text element's data in and out, page templates, the text
// interchange import and the online support page.
#include "exchange/InterchangeDlg.h"
#include "exchange/TemplateManagerPage.h"
#include "exchange/TemplateFileParser.h"
#include "exchange/TemplateLibrary.h"
#include "exchange/TemplateMedia.h"
#include "foundation/RegistrySettings.h"
#include "foundation/RunApplication.h"
#include "foundation/WriteFailure.h"
#include "foundation/ZyntraceClient.h"
#include "images/ElementTracker.h"
#include "images/Image.h"
#include "platform/core/ErrorCodes.h"
#include "platform/core/Modal.h"
#include "platform/core/Path.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/WindowApi.h"
#include "resources/ids/MainFrame.h"
#include "resources/ids/ViewCommands.h"
#include "shell/CourseSettingsDlg.h"
#include "shell/MainFrame.h"
#include "shell/MentoraDoc.h"
#include "shell/MentoraView.h"
#include "shell/ProgramMode.h"
#include "store/AppFile.h"
#include "store/DataChunk.h"
#include "store/PmtStore.h"
#include "store/PmtSubFile.h"
#include "store/model/NavObjBase.h"
#include "store/model/Page.h"
#include "store/model/PageBufferHolder.h"
#include "store/model/TextCommandTarget.h"
#include "platform/ui/Messages.h"
#include "store/model/Page.h"
#include "text/Editor.h"
#include "text/EditorElement.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The text kit's undo command.
constexpr UINT kTextUndoCommand = 638;

// The text element's data file: "TEST.TER" beside the course (in the user's
// home folder for a course never saved).
CString TextDataPath(const CMentoraView& view)
{
    CString strFolder;
    if (const CMentoraDoc* pDoc = const_cast<CMentoraView&>(view).GetDocument()) {
        const CString strPath = pDoc->GetPathName();
        const int nSlash = std::max(strPath.ReverseFind('/'), strPath.ReverseFind('\\'));
        if (nSlash >= 0)
            strFolder = strPath.Left(nSlash + 1);
    }
    if (strFolder.IsEmpty()) {
        strFolder = platform::HomeFolder() + "/";
    }
    return strFolder + "TEST.TER";
}

} // namespace

void CMentoraView::MapAuthoringCommands()
{
    MapCommand(ID_EDIT_COURSE_PROPERTIES, &CMentoraView::OnEditCourseProperties);
    MapUpdateCommandUI(ID_EDIT_COURSE_PROPERTIES, &CMentoraView::OnUpdateWriter);
    MapCommand(ID_FORMAT_TEXT, &CMentoraView::OnFormatText);
    MapUpdateCommandUI(ID_FORMAT_TEXT, &CMentoraView::OnUpdateEditor);
    MapCommand(ID_SAVE_TEXT_DATA, &CMentoraView::OnSaveTextData);
    MapUpdateCommandUI(ID_SAVE_TEXT_DATA, &CMentoraView::OnUpdateWriterEditor);
    MapCommand(ID_LOAD_TEXT_DATA, &CMentoraView::OnLoadTextData);
    MapUpdateCommandUI(ID_LOAD_TEXT_DATA, &CMentoraView::OnUpdateWriterEditor);
    MapCommand(ID_EDIT_TEMPLATE, &CMentoraView::OnEditTemplate);
    MapUpdateCommandUI(ID_EDIT_TEMPLATE, &CMentoraView::OnUpdateWriter);
    MapCommand(ID_IMPORT_KXF, &CMentoraView::OnImportKxf);
    MapUpdateCommandUI(ID_IMPORT_KXF, &CMentoraView::OnUpdateWriter);
    MapCommand(ID_ONLINE_SUPPORT, &CMentoraView::OnOnlineSupport);
    // Ctrl+Z reaches the view as the frame's Undo accelerator.
    MapCommand(ID_EDIT_UNDO, &CMentoraView::OnEditUndo);
}

std::vector<CMentoraView::ElementPlace> CMentoraView::ElementPlaces() const
{
    std::vector<ElementPlace> places;
    if (!m_pCurrentPage)
        return places;
    for (PageSlotTable table : {PageSlotTable::Images, PageSlotTable::Videos, PageSlotTable::Questions,
                                PageSlotTable::Buttons, PageSlotTable::Editors}) {
        const int nCount = m_pCurrentPage->GetCount(table);
        for (int i = 0; i < nCount; ++i)
            if (CPageElement* pElement = m_pCurrentPage->GetSlot(table, i))
                places.push_back({pElement, pElement->GetRect()});
    }
    return places;
}

void CMentoraView::FinishElementGesture()
{
    if (m_ElementPlaces.empty())
        return;
    const std::vector<ElementPlace> now = ElementPlaces();
    std::vector<ElementPlace> moved;
    for (const ElementPlace& before : m_ElementPlaces)
        for (const ElementPlace& after : now)
            if (after.pElement == before.pElement && after.rc != before.rc)
                moved.push_back(before);
    if (!moved.empty()) {
        m_ElementMoves.push_back(std::move(moved));
        m_ElementMoveTimes.push_back(++m_nAuthorClock);
    }
    m_ElementPlaces = now;
}

CPageElement* CMentoraView::ElementOfWindow(CWnd* pWnd) const
{
    if (!m_pCurrentPage || !pWnd)
        return nullptr;
    for (PageSlotTable table : {PageSlotTable::Editors, PageSlotTable::Questions, PageSlotTable::Buttons,
                                PageSlotTable::Videos, PageSlotTable::Images}) {
        const int nCount = m_pCurrentPage->GetCount(table);
        for (int i = 0; i < nCount; ++i) {
            CPageElement* pElement = m_pCurrentPage->GetSlot(table, i);
            CWnd* pElementWnd = pElement ? pElement->GetElementWindow() : nullptr;
            if (pElementWnd && pElementWnd->GetSafeHwnd() &&
                (pElementWnd == pWnd || pElementWnd->IsChild(pWnd)))
                return pElement;
        }
    }
    return nullptr;
}

BOOL CMentoraView::WatchElementGesture(const MSG* pMsg)
{
    if (!pMsg || !IsWriterMode() || !m_pCurrentPage || !m_hWnd)
        return FALSE;
    const UINT message = pMsg->message;
    if (message != WM_LBUTTONDOWN && message != WM_RBUTTONDOWN && message != WM_LBUTTONDBLCLK &&
        message != WM_KEYDOWN)
        return FALSE;
    CWnd* pTarget = CWnd::FromHandle(pMsg->hwnd);
    if (!pTarget || (pTarget != this && !IsChild(pTarget)))
        return FALSE;
    // A press or a key on the page may change an element without a word
    // (a drag, its settings, a field of a question): what it changed
    // reaches the working copy after the pause that follows.
    AwaitPause();
    if (message == WM_KEYDOWN)
        return FALSE;
    CPageElement* pPressed = ElementOfWindow(pTarget);
    const BOOL bOnText = pPressed && dynamic_cast<CTextCommandTarget*>(pPressed) != nullptr;
    // The press selects what it lands on, and only that; a text element
    // has a caret instead of a selection.
    m_pCurrentPage->SelectOnly(bOnText ? nullptr : pPressed);
    // A press outside the text that has the keyboard takes the keyboard
    // from it: the next keys (Ctrl+Z among them) are the page's.
    if (!bOnText)
        if (CTextCommandTarget* pText = ActiveTextTarget(); pText && pText->HasTextFocus())
            SetFocus();
    if (message != WM_LBUTTONDOWN)
        return FALSE;
    FinishElementGesture();
    m_ElementPlaces = ElementPlaces();
    const CPoint point(static_cast<short>(LOWORD(pMsg->lParam)), static_cast<short>(HIWORD(pMsg->lParam)));
    return bOnText && pTarget == pPressed->GetElementWindow() && TrackTextFrame(pPressed, point);
}

BOOL CMentoraView::TrackTextFrame(CPageElement* pText, CPoint point)
{
    CWnd* pWnd = pText->GetElementWindow();
    if (!pWnd || !(pWnd->GetStyle() & WS_THICKFRAME))
        return FALSE;
    CRect rcClient;
    pWnd->GetClientRect(&rcClient);
    CRect rcText = rcClient;
    rcText.DeflateRect(GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYFRAME));
    if (!rcClient.PtInRect(point) || rcText.PtInRect(point))
        return FALSE;
    // As the other elements' frames: the handles at the corners and the
    // middle of each side resize, the rest of the frame moves.
    CElementTracker tracker;
    tracker.m_nStyle = CElementTracker::dottedLine | CElementTracker::resizeInside;
    tracker.SetTrackerRect(rcClient.left, rcClient.top, rcClient.right, rcClient.bottom);
    tracker.m_rcReach = CRect(0, 0, 0, 0); // the box takes the rectangle
    if (tracker.Track(pWnd, point.x, point.y, FALSE, this)) {
        CRect rc = tracker.m_rect;
        pWnd->ClientToScreen(&rc);
        ScreenToClient(&rc);
        pText->Move(rc, TRUE);
        pText->Invalidate(TRUE);
        // The gesture is noted for Undo with the author's next press.
        if (CMentoraDoc* doc = GetDocument())
            doc->SetModifiedFlag(TRUE);
    }
    return TRUE;
}

BOOL CMentoraView::UndoElementMove()
{
    if (m_ElementMoves.empty())
        return FALSE;
    const std::vector<ElementPlace> places = ElementPlaces();
    for (const ElementPlace& move : m_ElementMoves.back())
        for (const ElementPlace& here : places)
            if (here.pElement == move.pElement) {
                move.pElement->Move(move.rc, TRUE);
                move.pElement->Invalidate(TRUE);
            }
    m_ElementMoves.pop_back();
    m_ElementMoveTimes.pop_back();
    m_ElementPlaces = ElementPlaces();
    ElementChanged();
    return TRUE;
}

BOOL CMentoraView::UndoElementDelete()
{
    if (!m_pCurrentPage || !m_pCurrentPage->HasDeleted())
        return FALSE;
    std::vector<std::pair<const CPageElement*, CPageElement*>> made;
    const BOOL bRestored = m_pCurrentPage->RestoreDeleted(&made);
    m_nLastDelete = 0;
    // The moves and the insertion of an element brought back are its own.
    auto now = [&made](CPageElement* pElement) {
        for (const auto& [pWas, pIs] : made)
            if (pWas == pElement)
                return pIs;
        return pElement;
    };
    for (std::vector<ElementPlace>& move : m_ElementMoves)
        for (ElementPlace& place : move)
            place.pElement = now(place.pElement);
    for (InsertNote& insert : m_Inserts)
        insert.pElement = now(insert.pElement);
    // A text box brought back is the one the author works in again.
    for (const auto& [pWas, pIs] : made)
        if (CEditorElement::EditorOf(pIs)) {
            m_pActiveEditor = pIs;
            m_pCurrentPage->UpdateEditorCaptions(pIs);
        }
    m_ElementPlaces = ElementPlaces();
    if (bRestored)
        if (CMentoraDoc* doc = GetDocument())
            doc->SetModifiedFlag(TRUE);
    return bRestored;
}

void CMentoraView::NoteInserted(const std::vector<ElementPlace>& before)
{
    const std::vector<ElementPlace> now = ElementPlaces();
    int nTime = 0;
    for (const ElementPlace& here : now) {
        const bool bNew = std::none_of(before.begin(), before.end(),
                                       [&](const ElementPlace& was) { return was.pElement == here.pElement; });
        if (!bNew)
            continue;
        if (nTime == 0)
            nTime = ++m_nAuthorClock;
        m_Inserts.push_back({here.pElement, nTime});
    }
    m_ElementPlaces = now;
}

BOOL CMentoraView::UndoElementInsert()
{
    if (m_Inserts.empty() || !m_pCurrentPage)
        return FALSE;
    // The elements of the last insert command go together.
    const int nTime = m_Inserts.back().nTime;
    BOOL bTaken = FALSE;
    while (!m_Inserts.empty() && m_Inserts.back().nTime == nTime) {
        CPageElement* pElement = m_Inserts.back().pElement;
        m_Inserts.pop_back();
        const std::vector<ElementPlace> places = ElementPlaces();
        if (std::none_of(places.begin(), places.end(),
                         [&](const ElementPlace& here) { return here.pElement == pElement; }))
            continue;
        if (pElement == m_pActiveEditor)
            m_pActiveEditor = nullptr;
        if (m_pCurrentPage->TakeBackInserted(pElement))
            bTaken = TRUE;
    }
    DropLostElements();
    m_ElementPlaces = ElementPlaces();
    if (bTaken)
        if (CMentoraDoc* doc = GetDocument())
            doc->SetModifiedFlag(TRUE);
    return bTaken;
}

void CMentoraView::DropLostElements()
{
    const std::vector<ElementPlace> here = ElementPlaces();
    std::vector<const CPageElement*> kept;
    for (const ElementPlace& place : here)
        kept.push_back(place.pElement);
    if (m_pCurrentPage)
        for (const CPageElement* pElement : m_pCurrentPage->GetDeletedElements())
            kept.push_back(pElement);
    auto lost = [&kept](const CPageElement* pElement) {
        return std::find(kept.begin(), kept.end(), pElement) == kept.end();
    };
    m_Inserts.erase(std::remove_if(m_Inserts.begin(), m_Inserts.end(),
                                   [&](const InsertNote& insert) { return lost(insert.pElement); }),
                    m_Inserts.end());
    for (size_t i = m_ElementMoves.size(); i-- > 0;) {
        std::vector<ElementPlace>& move = m_ElementMoves[i];
        move.erase(std::remove_if(move.begin(), move.end(),
                                  [&](const ElementPlace& place) { return lost(place.pElement); }),
                   move.end());
        if (move.empty()) {
            m_ElementMoves.erase(m_ElementMoves.begin() + static_cast<std::ptrdiff_t>(i));
            m_ElementMoveTimes.erase(m_ElementMoveTimes.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void CMentoraView::ForgetElementUndo()
{
    m_ElementMoves.clear();
    m_ElementMoveTimes.clear();
    m_Inserts.clear();
    m_nLastDelete = 0;
    if (m_pCurrentPage)
        m_pCurrentPage->ForgetDeleted();
    m_ElementPlaces = ElementPlaces();
}

void CMentoraView::OnEditUndo()
{
    if (!IsWriterMode())
        return;
    // The author's last action goes back, wherever the keyboard is: the
    // last deletion, insertion or element move when it came after the last
    // typing, else the typing.
    FinishElementGesture();
    DropLostElements();
    CPageElement* pActive = GetActiveEditor();
    CEditor* pEditor = CEditorElement::EditorOf(pActive);
    const BOOL bTextUndo = pEditor && pEditor->IsCommandAvailable(kTextUndoCommand);
    const int nLastMove = m_ElementMoveTimes.empty() ? 0 : m_ElementMoveTimes.back();
    const int nLastDelete = m_pCurrentPage && m_pCurrentPage->HasDeleted() ? m_nLastDelete : 0;
    const int nLastInsert = m_Inserts.empty() ? 0 : m_Inserts.back().nTime;
    const int nNewest = std::max({nLastMove, nLastDelete, nLastInsert});
    // What is typed in a text box came after the box was inserted.
    const BOOL bTypedInNewest =
        nNewest > 0 && nNewest == nLastInsert && std::any_of(m_Inserts.rbegin(), m_Inserts.rend(), [&](const InsertNote& n) {
            return n.nTime == nLastInsert && n.pElement == pActive;
        });
    const BOOL bTextFirst = bTextUndo && (m_nLastTextChange > nNewest || bTypedInNewest);
    if (!bTextFirst && nNewest > 0) {
        if (nNewest == nLastDelete && UndoElementDelete())
            return;
        if (nNewest == nLastInsert && UndoElementInsert())
            return;
        if (nNewest == nLastMove && UndoElementMove())
            return;
    }
    if (!pEditor)
        return;
    pEditor->UndoByCommand();
    if (bTextUndo) {
        ElementChanged();
        // What is left of the typing is older than any move still noted.
        m_nLastTextChange = 0;
    }
}

namespace {

BOOL ReachesBeyond(const CRect& rc, int nWidth, int nHeight)
{
    return rc.right > nWidth || rc.bottom > nHeight;
}

// How many elements stored for a page of the book reach beyond a page of
// the size; its own record and its background, which fills any size, are
// not elements placed on it.
int StoredElementsBeyond(CNavObjBase& book, int nIndex, int nWidth, int nHeight)
{
    const NavPageEntry& entry = book.GetEntry(nIndex);
    CPage page(nullptr, &book, entry.PageGuid, book.GetPageFileName(nIndex), book.GetStore(), entry.nPageId);
    CPageBufferHolder buffer;
    if (!page.LoadPageFileToBuffer(buffer))
        return 0;
    int nBeyond = 0;
    for (int nOffset = 0; nOffset < buffer.GetLength();) {
        CDataChunk record;
        int nTotal = 0;
        if (!record.LoadFromBlock(buffer.GetData() + nOffset, buffer.GetLength() - nOffset, &nTotal) || nTotal <= 0)
            break;
        nOffset += nTotal;
        const CString strName = record.GetName();
        int x = 0, y = 0, cx = 0, cy = 0;
        if (strName == "PAGEDATA" || strName == "BKGIMG" || strName == "GRADIENT" || !record.GetInt(0, x) ||
            !record.GetInt(1, y))
            continue;
        record.GetInt(2, cx);
        record.GetInt(3, cy);
        nBeyond += static_cast<long long>(x) + std::max(cx, 0) > nWidth ||
                   static_cast<long long>(y) + std::max(cy, 0) > nHeight;
    }
    return nBeyond;
}

} // namespace

void CMentoraView::OnEditCourseProperties()
{
    CTraceScope scope("CMentoraView::OnEditBooksettings()");
    // Readers change nothing of the course, its passwords least of all.
    if (!IsWriterMode() || !m_bPageShown || !GetDocument())
        return;
    CCourseSettingsDlg dlg(this);
    dlg.Load(m_CourseSettings, m_pStore);
    const INT_PTR nResult = dlg.DoModal();
    CWnd::Invalidate();
    if (nResult != IDOK)
        return;
    const UINT nOldWidth = m_CourseSettings.m_nWidth;
    const UINT nOldHeight = m_CourseSettings.m_nHeight;
    // OK without a change leaves the course as it was (the login pages
    // wrote what they changed themselves, and the store told the document).
    if (!dlg.Store(m_CourseSettings))
        return;
    m_CourseSettings.UpdateDataChunk(1);
    m_CourseSettings.ApplyDisplay(FALSE);
    if (auto* frame = dynamic_cast<CMainFrame*>(GetParentFrame()))
        frame->SetCourseTitle(m_CourseSettings.m_strTitle);
    GetDocument()->SetModifiedFlag(TRUE);
    // A smaller page leaves what lies beyond it out of sight: the author
    // learns how much, which stays in the course as it was.
    if (m_CourseSettings.m_nWidth >= nOldWidth && m_CourseSettings.m_nHeight >= nOldHeight)
        return;
    const int nWidth = static_cast<int>(m_CourseSettings.m_nWidth);
    const int nHeight = static_cast<int>(m_CourseSettings.m_nHeight);
    int nOutside = 0;
    int nPages = 0;
    for (int nBook = 0; nBook < m_Course.GetSize(); ++nBook) {
        CNavObjBase* pBook = m_Course.GetAt(nBook);
        for (int i = 0; pBook && i < pBook->GetPageCount(); ++i) {
            if (!pBook->IsValidPage(i))
                continue;
            int nOnPage = 0;
            if (pBook == m_pCurrentBook && i == m_nShownPage && m_pCurrentPage) {
                // The shown page as the author has it now, changes not yet
                // written included.
                for (PageSlotTable table : {PageSlotTable::Questions, PageSlotTable::Images, PageSlotTable::Videos,
                                            PageSlotTable::Buttons, PageSlotTable::Editors}) {
                    for (int n = 0; n < m_pCurrentPage->GetCount(table); ++n)
                        if (const CPageElement* pElement = m_pCurrentPage->GetSlot(table, n))
                            nOnPage += ReachesBeyond(pElement->GetRect(), nWidth, nHeight);
                }
            } else {
                nOnPage = StoredElementsBeyond(*pBook, i, nWidth, nHeight);
            }
            if (nOnPage > 0) {
                nOutside += nOnPage;
                ++nPages;
            }
        }
    }
    if (nOutside == 0)
        return;
    CString strText;
    strText.Format("%d %s outside the page size of %d x %d, on %d %s.\nThey stay in the course out of sight: move "
                   "them onto the page, or choose a larger size to see them again.",
                   nOutside, nOutside == 1 ? "element lies" : "elements lie", nWidth, nHeight, nPages,
                   nPages == 1 ? "page" : "pages");
    AfxMessageBox(strText, MB_OK | MB_ICONINFORMATION);
}

void CMentoraView::OnFormatText()
{
    // The text element formats through its own bar; the command only finds
    // the element it would act on.
    GetActiveEditor();
}

void CMentoraView::OnSaveTextData()
{
    CEditor* pEditor = CEditorElement::EditorOf(GetActiveEditor());
    if (!IsWriterMode() || !pEditor)
        return;
    const int nAnswer = AfxMessageBox("Save To PMT?", MB_YESNOCANCEL);
    BOOL bDone = TRUE;
    if (nAnswer == IDYES)
        bDone = pEditor->SaveTextToStore("TEST.TER", APPFILE_SUBFILE);
    else if (nAnswer == IDNO)
        bDone = pEditor->SaveTextFile(TextDataPath(*this));
    if (!bDone)
        AfxMessageBox("The text could not be saved.", MB_OK | MB_ICONSTOP);
}

void CMentoraView::OnLoadTextData()
{
    CEditor* pEditor = CEditorElement::EditorOf(GetActiveEditor());
    if (!IsWriterMode() || !pEditor)
        return;
    const int nAnswer = AfxMessageBox("Load From PMT?", MB_YESNOCANCEL);
    BOOL bDone = TRUE;
    if (nAnswer == IDYES)
        bDone = pEditor->LoadTextFromStore("TEST.TER");
    else if (nAnswer == IDNO)
        bDone = pEditor->LoadTextFile(TextDataPath(*this));
    if (!bDone) {
        AfxMessageBox("The text could not be loaded.", MB_OK | MB_ICONSTOP);
        return;
    }
    if (nAnswer != IDCANCEL)
        if (CMentoraDoc* pDoc = GetDocument())
            pDoc->SetModifiedFlag(TRUE);
}

void CMentoraView::OnEditTemplate()
{
    if (!IsWriterMode() || !m_pCurrentPage || !m_pStore || m_pStore->IsReadOnly())
        return;
    if (AfxMessageBox("All page elements will be deleted.\nConfirm Template Change.", MB_OKCANCEL | MB_ICONERROR) !=
        IDOK)
        return;
    // The template comes from the template library's groups.
    CTemplateManagerPage dlg(this);
    dlg.m_strRoot = g_regTemplateDirectory.GetValue();
    // A library without its main group starts from the page layouts that
    // come with the program.
    char szProgram[4096] = {};
    GetModuleFileName(nullptr, szProgram, sizeof(szProgram));
    CTemplateLibrary::AddShippedGroups(dlg.m_strRoot, CTemplateLibrary::ShippedFolder(szProgram));
    if (dlg.DoModal() != IDOK || dlg.m_strChosenFile.IsEmpty())
        return;
    // The template is read beside the page first, so that a bad file leaves
    // the page as it was.
    const CString strTemp = "TEMPLATE.PG";
    CInterchangeDlg importer(this);
    if (!importer.ImportFile(dlg.m_strChosenFile, strTemp, m_pStore)) {
        DeleteSubFileQuietly(strTemp);
        return;
    }
    // The template's media come into the course with its page, and the page
    // names them as the course holds them. Media the course cannot take (a
    // full disk) leave the template unapplied: the page keeps its elements,
    // nothing of the template stays in the course, and the author hears once
    // why.
    TemplateMediaResult media;
    {
        CWriteStep step;
        media = CTemplateMedia::BringIn(m_pStore, strTemp, dlg.m_strChosenFile);
        if (!media.bDone || !media.notCopied.empty()) {
            for (const CString& strMedium : media.brought)
                DeleteSubFileQuietly(strMedium);
            DeleteSubFileQuietly(strTemp);
            // The cause the media's write gave is the failure's.
            if (media.lWriteError != 0)
                platform::NoteWriteError(media.lWriteError);
            step.TellFailure("The template could not be applied.",
                             "Its media could not be written into the course.");
            return;
        }
    }
    if (!media.missing.empty())
        AfxMessageBox(CTemplateMedia::MissingMessage(media), MB_OK | MB_ICONEXCLAMATION);
    for (const CString& strText : media.tooLarge)
        AfxMessageBox(strText, MB_OK | MB_ICONSTOP);
    if (!ApplyTemplatePage(strTemp))
        for (const CString& strMedium : media.brought)
            DeleteSubFileQuietly(strMedium);
    DeleteSubFileQuietly(strTemp);
}

void CMentoraView::OnImportKxf()
{
    if (!IsWriterMode() || !m_bPageShown || !m_pCurrentBook || !m_pStore || m_pStore->IsReadOnly())
        return;
    // The shown page keeps its edits; the import goes to new pages.
    if (!MayLeavePage())
        return;
    CInterchangeDlg dlg(this);
    dlg.m_pTarget = m_pStore;
    dlg.m_pCourseHost = this;
    const CNavObjBase* pBook = m_pCurrentBook;
    const int nBefore = pBook->GetPageCount();
    dlg.DoModal();
    if (m_pCurrentBook && m_pCurrentBook->GetPageCount() != nBefore)
        if (CMentoraDoc* pDoc = GetDocument())
            pDoc->SetModifiedFlag(TRUE);
}

void CMentoraView::ImportBegins()
{
    m_ImportStart = ImportStart();
    m_ImportStart.pBook = m_pCurrentBook;
    if (m_pCurrentBook) {
        m_ImportStart.nPages = m_pCurrentBook->GetPageCount();
        m_ImportStart.nShown = m_pCurrentBook->GetCurrentPage();
    }
    if (CMentoraDoc* pDoc = GetDocument())
        m_ImportStart.bModified = pDoc->IsModified();
    // A full disk fails every step of the writes on its way; the author
    // hears it once, at the end.
    m_ImportStart.held = std::make_unique<CHeldMessages>();
}

void CMentoraView::ImportFailed()
{
    if (std::unique_ptr<CHeldMessages> held = std::move(m_ImportStart.held))
        held->Show();
    // Every page the failed read began goes again, with the media it
    // brought, so the book lists no page whose file was never written, and
    // the page the author was on is shown again as it was.
    CNavObjBase* pBook = m_ImportStart.pBook;
    if (!pBook || pBook != m_pCurrentBook)
        return;
    std::vector<CString> media = std::exchange(m_ImportStart.brought, {});
    media.insert(media.end(), m_ImportStart.pageMedia.begin(), m_ImportStart.pageMedia.end());
    m_ImportStart.pageMedia.clear();
    for (const CString& strMedium : media)
        DeleteSubFileQuietly(strMedium);
    const BOOL bLeftPage = !m_pCurrentPage && !m_ImportStart.strNotBroughtIn.IsEmpty();
    if (pBook->GetPageCount() <= m_ImportStart.nPages && !bLeftPage)
        return;
    if (m_pCurrentPage)
        DeleteCurrentPage(); // a page the read did not finish is not saved
    for (int i = pBook->GetPageCount() - 1; i >= m_ImportStart.nPages; --i) {
        const CString strFile = pBook->GetPageFileName(i);
        pBook->DeletePage(i);
        DeleteSubFileQuietly(strFile);
    }
    pBook->SetCurrentPage(m_ImportStart.nShown);
    GoToPage(m_ImportStart.nShown);
    if (CMentoraDoc* pDoc = GetDocument())
        pDoc->SetModifiedFlag(m_ImportStart.bModified);
}

void CMentoraView::OnOnlineSupport()
{
    CString strAddress = g_regOnlineSupportAddress.GetValue();
    if (strAddress.IsEmpty())
        return;
    std::vector<char> buffer(strAddress.GetString(), strAddress.GetString() + strAddress.GetLength() + 1);
    RunApplication(buffer.data(), 0);
}

void CMentoraView::DeleteSubFileQuietly(const CString& strName)
{
    if (m_pStore && CAppFile::SubFileExists(m_pStore, strName))
        CPmtSubFile(m_pStore).Delete(strName);
}

BOOL CMentoraView::ApplyTemplatePage(const CString& strTemplatePage)
{
    if (!m_pCurrentPage)
        return FALSE;
    // The page keeps its name in the book; its elements and look are the
    // template's.
    const CString strName = m_pCurrentPage->GetPageName();
    m_pActiveEditor = nullptr;
    m_pCurrentPage->DestroyAllElements();
    ForgetElementUndo();
    BOOL bCopied = FALSE;
    {
        CWriteStep step;
        bCopied = CAppFile::CopyFile(m_pStore, strTemplatePage.GetString(), APPFILE_SUBFILE, m_pStore,
                                     m_pCurrentPage->GetFileName().GetString(), APPFILE_SUBFILE);
        if (!bCopied)
            step.TellFailure("The template could not be applied.");
    }
    m_pCurrentPage->LoadPage();
    if (!bCopied)
        return FALSE;
    m_pCurrentPage->SetPageName(strName);
    // A template laid out for a larger page comes onto this one whole.
    m_pCurrentPage->KeepElementsOnPage();
    m_pActiveEditor = m_pCurrentPage->GetFirstEditor();
    m_pCurrentPage->InvalidateView();
    if (CMentoraDoc* pDoc = GetDocument())
        pDoc->SetModifiedFlag(TRUE);
    return TRUE;
}
