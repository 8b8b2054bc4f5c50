// CMentoraView, Writer-mode editing: the insert commands, deleting and
// clearing elements, reloading the page, adding pages, the grid size, spell
// checking and the placement of new elements. The page makes and keeps the
// elements (through the element factory); an insert command is offered
// while its element kind is part of the program.
#include "shell/MentoraView.h"

#include "foundation/FileUtils.h"
#include "foundation/RegistrySettings.h"
#include "foundation/ZyntraceClient.h"
#include "foundation/ui/EditNumberDlg.h"
#include "foundation/ui/EditTextDlg.h"
#include "images/Image.h"
#include "exchange/JavaScriptDlgs.h"
#include "media/AudioFileDialog.h"
#include "media/MediaLibraryDlg.h"
#include "media/SlideComposerDlg.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/FileDialog.h"
#include "store/AppFile.h"
#include "store/ui/CopyProgressDlg.h"
#include "platform/ui/WindowApi.h"
#include "resources/ids/ViewCommands.h"
#include "shell/MentoraDoc.h"
#include "shell/PlacementTracker.h"
#include "shell/ProgramMode.h"
#include "store/PmtStore.h"
#include "store/model/ElementFactory.h"
#include "store/model/Page.h"
#include "text/FunctionAction.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The insert commands and the element kind each makes.
struct InsertRow {
    UINT nID;
    const char* pszKind;
};

constexpr InsertRow kInsertRows[] = {
    {ID_INSERT_IMAGE, "IMAGE"},
    {ID_INSERT_VIDEO, "VIDEO"},
    {ID_INSERT_MC_QUESTION, "MC"},
    {ID_INSERT_MMC_QUESTION, "MMC"},
    {ID_INSERT_TF_QUESTION, "TF"},
    {ID_INSERT_FIB_QUESTION, "FIB"},
    {ID_INSERT_ORDERED_QUESTION, "ORDER"},
    {ID_INSERT_MATCHING_QUESTION, "MATCH"},
    {ID_INSERT_LIST_QUESTION, "LIST"},
    {ID_INSERT_SCORE_DISPLAY, "SCORE"},
    {ID_INSERT_WEB_BROWSER, "EXPLORER"},
    {ID_INSERT_STREAMING_MEDIA, "WEBMEDIA"},
    {ID_INSERT_BUTTON, "FCNBT"},
    {ID_INSERT_TEXT_BOX, "TERTEXT"},
    {ID_INSERT_BACKGROUND_IMAGE, "IMAGE"},
    {ID_INSERT_BACKGROUND_COLOR, "GRADIENT"},
};

constexpr int kGridMinimum = 2;
constexpr int kGridMaximum = 100;

} // namespace

void CMentoraView::MapEditCommands()
{
    for (const InsertRow& row : kInsertRows) {
        MapCommandRange(row.nID, row.nID, &CMentoraView::OnInsertCommand);
        MapUpdateCommandUI(row.nID, row.nID == ID_INSERT_VIDEO ? &CMentoraView::OnUpdateInsertVideo
                                                               : &CMentoraView::OnUpdateInsert);
    }
    MapCommand(ID_INSERT_AUDIO, &CMentoraView::OnInsertAudio);
    MapUpdateCommandUI(ID_INSERT_AUDIO, &CMentoraView::OnUpdateWriter);
    MapCommand(ID_INSERT_SLIDE_SERIES, &CMentoraView::OnInsertSlideSeries);
    MapUpdateCommandUI(ID_INSERT_SLIDE_SERIES, &CMentoraView::OnUpdateWriter);
    MapCommand(ID_INSERT_FROM_LIBRARY, &CMentoraView::OnInsertFromLibrary);
    MapUpdateCommandUI(ID_INSERT_FROM_LIBRARY, &CMentoraView::OnUpdateWriter);
    MapCommand(ID_INSERT_JAVASCRIPT, &CMentoraView::OnInsertJavaScript);
    MapUpdateCommandUI(ID_INSERT_JAVASCRIPT, &CMentoraView::OnUpdateWriter);

    MapCommand(ID_DELETE_IMAGE, &CMentoraView::OnDeleteImage);
    MapUpdateCommandUI(ID_DELETE_IMAGE, &CMentoraView::OnUpdateWriter);
    MapCommand(ID_DELETE_TEXT_WINDOW, &CMentoraView::OnDeleteTextWindow);
    MapUpdateCommandUI(ID_DELETE_TEXT_WINDOW, &CMentoraView::OnUpdateWriterEditor);
    MapCommand(ID_PAGE_UNDO_ALL, &CMentoraView::OnUndoAll);
    MapUpdateCommandUI(ID_PAGE_UNDO_ALL, &CMentoraView::OnUpdateWriter);
    MapCommand(ID_PAGE_CLEAR, &CMentoraView::OnClearPage);
    MapUpdateCommandUI(ID_PAGE_CLEAR, &CMentoraView::OnUpdateWriter);
    MapCommand(ID_PAGE_NEW, &CMentoraView::OnNewPage);
    MapUpdateCommandUI(ID_PAGE_NEW, &CMentoraView::OnUpdateWriter);
    MapCommand(ID_GRID_SIZE, &CMentoraView::OnGridSize);
    MapUpdateCommandUI(ID_GRID_SIZE, &CMentoraView::OnUpdatePage);
    MapCommand(ID_SPELL_PAGE, &CMentoraView::OnSpellCheckPage);
    MapUpdateCommandUI(ID_SPELL_PAGE, &CMentoraView::OnUpdateWriter);
    MapCommand(ID_SPELL_BOOK, &CMentoraView::OnSpellCheckBook);
    MapUpdateCommandUI(ID_SPELL_BOOK, &CMentoraView::OnUpdateWriter);
    MapCommand(ID_SPELL_COURSE, &CMentoraView::OnSpellCheckCourse);
    MapUpdateCommandUI(ID_SPELL_COURSE, &CMentoraView::OnUpdateWriter);
}

const char* CMentoraView::InsertedKind(UINT nID)
{
    for (const InsertRow& row : kInsertRows)
        if (row.nID == nID)
            return row.pszKind;
    return nullptr;
}

void CMentoraView::OnUpdateInsert(CCmdUI* pCmdUI)
{
    const char* pszKind = InsertedKind(pCmdUI->m_nID);
    pCmdUI->Enable(IsWriterMode() && m_bPageShown && pszKind && CElementFactory::Find(pszKind) != nullptr);
}

void CMentoraView::OnUpdateWriterEditor(CCmdUI* pCmdUI)
{
    // Readers see text elements too, but never delete them.
    pCmdUI->Enable(IsWriterMode() && GetActiveEditor() != nullptr);
}

void CMentoraView::OnUpdateInsertVideo(CCmdUI* pCmdUI)
{
    const BOOL bRoom = m_pCurrentPage && m_pCurrentPage->GetCount(PageSlotTable::Videos) < PAGE_MAX_VIDEOS;
    pCmdUI->Enable(IsWriterMode() && m_bPageShown && bRoom && CElementFactory::Find("VIDEO") != nullptr);
}

void CMentoraView::OnInsertCommand(UINT nID)
{
    // Shortcuts and actions arrive without the update handler's check.
    CPage* page = m_pCurrentPage.get();
    if (!IsWriterMode() || !m_bPageShown || !page)
        return;
    const char* pszKind = InsertedKind(nID);
    if (!pszKind || !CElementFactory::Find(pszKind))
        return;
    // A move the author just finished comes before the insertion on the
    // clock; Undo takes the insertion back.
    FinishElementGesture();
    const std::vector<ElementPlace> before = ElementPlaces();
    const CPageElement* const pBackground = page->GetBackgroundImage();
    const CPageElement* const pGradient = page->GetGradient();
    CPageElement* made = nullptr;
    BOOL bMarkModified = TRUE;
    switch (nID) {
    case ID_INSERT_IMAGE:
        made = page->InsertImage(TRUE, CString(), TRUE, MEDIA_CHOOSER_IMAGES);
        break;
    case ID_INSERT_VIDEO:
        if (page->GetCount(PageSlotTable::Videos) >= PAGE_MAX_VIDEOS)
            return;
        made = page->InsertVideo(TRUE, CString(), TRUE, MEDIA_CHOOSER_VIDEO);
        break;
    case ID_INSERT_MC_QUESTION:
        made = page->InsertMultipleChoiceQuestion(TRUE);
        break;
    case ID_INSERT_MMC_QUESTION:
        made = page->InsertMultiMultipleChoiceQuestion(TRUE);
        break;
    case ID_INSERT_TF_QUESTION:
        made = page->InsertTrueFalseQuestion(TRUE);
        break;
    case ID_INSERT_FIB_QUESTION:
        made = page->InsertFillInBlankQuestion(TRUE);
        break;
    case ID_INSERT_ORDERED_QUESTION:
        made = page->InsertOrderedQuestion(TRUE);
        break;
    case ID_INSERT_MATCHING_QUESTION:
        made = page->InsertMatchingQuestion(TRUE);
        break;
    case ID_INSERT_LIST_QUESTION:
        made = page->InsertListQuestion(TRUE);
        break;
    case ID_INSERT_SCORE_DISPLAY:
        made = page->InsertScoreDisplay(TRUE);
        break;
    case ID_INSERT_WEB_BROWSER:
        made = page->InsertWebBrowser(TRUE);
        break;
    case ID_INSERT_STREAMING_MEDIA:
        made = page->InsertStreamingMedia(TRUE);
        break;
    case ID_INSERT_BUTTON:
        made = page->InsertFunctionButton(TRUE, -1, TRUE);
        break;
    case ID_INSERT_TEXT_BOX:
    {
        const CSize size(320, 240);
        const CPoint at = NewTextBoxPlace(size);
        made = page->InsertEditor(TRUE, at.x, at.y, size.cx, size.cy, TRUE);
        // The author types into the box just made, at once.
        if (made) {
            m_pActiveEditor = made;
            page->UpdateEditorCaptions(made);
            made->SetFocus();
        }
        break;
    }
    case ID_INSERT_BACKGROUND_IMAGE:
        page->InsertBackgroundImage(TRUE, CString(), nullptr);
        bMarkModified = FALSE;
        break;
    case ID_INSERT_BACKGROUND_COLOR:
        made = page->InsertGradientBackground(TRUE);
        break;
    default:
        return;
    }
    // A new question opens its editor at once, as the author asked for a
    // question, not a placeholder; Cancel keeps the question as placed.
    if (made)
        switch (nID) {
        case ID_INSERT_MC_QUESTION:
        case ID_INSERT_MMC_QUESTION:
        case ID_INSERT_TF_QUESTION:
        case ID_INSERT_FIB_QUESTION:
        case ID_INSERT_ORDERED_QUESTION:
        case ID_INSERT_MATCHING_QUESTION:
            made->Edit();
            break;
        default:
            break;
        }
    if (page->GetBackgroundImage() != pBackground || page->GetGradient() != pGradient) {
        // A new background replaced the page's own: what Undo could take
        // back before came earlier than that.
        ForgetElementUndo();
    } else {
        NoteInserted(before);
    }
    // A cancelled or refused insertion changed nothing.
    if (bMarkModified && made)
        if (CMentoraDoc* doc = GetDocument())
            doc->SetModifiedFlag(TRUE);
    // A background picture chosen, replaced or taken away through its
    // properties: the title shows it as soon as the page holds the change.
    if (!bMarkModified)
        NoteUnsavedChanges();
}

CPoint CMentoraView::NewTextBoxPlace(CSize size) const
{
    const CPoint at(100, 100);
    if (!m_pCurrentPage)
        return at;
    const int nStep = std::max(2, AreRegistrySettingsBound() ? g_regGridSize.GetValue() : 5);
    CRect rcPage;
    CWnd::GetClientRect(&rcPage);
    std::vector<CRect> boxes;
    const int nEditors = m_pCurrentPage->GetCount(PageSlotTable::Editors);
    for (int i = 0; i < nEditors; ++i)
        if (CPageElement* pEditor = m_pCurrentPage->GetSlot(PageSlotTable::Editors, i))
            boxes.push_back(pEditor->GetRect());
    // The places on the page a box of that size can take, in grid steps:
    // from 100 onwards, then those before 100.
    auto places = [nStep, nFirst = at.x](LONG nRoom) {
        std::vector<LONG> v;
        for (LONG p = nFirst; p <= nRoom; p += nStep)
            v.push_back(p);
        for (LONG p = nFirst % nStep; p < nFirst && p <= nRoom; p += nStep)
            v.push_back(p);
        if (v.empty())
            v.push_back(0);
        return v;
    };
    const std::vector<LONG> xs = places(rcPage.right - size.cx);
    const std::vector<LONG> ys = places(rcPage.bottom - size.cy);
    // The first place, row by row, where the box covers no other text box;
    // on a page with no such place, the first where it covers the least of
    // any one box (so that no box is hidden whole), then of all of them.
    CPoint best = at;
    std::pair<long long, long long> least(-1, -1);
    for (const LONG y : ys)
        for (const LONG x : xs) {
            const CRect rc(x, y, x + size.cx, y + size.cy);
            std::pair<long long, long long> covered(0, 0);
            for (const CRect& box : boxes) {
                CRect common;
                if (!common.IntersectRect(&rc, &box))
                    continue;
                const long long nArea = static_cast<long long>(common.Width()) * common.Height();
                covered.first = std::max(covered.first, nArea);
                covered.second += nArea;
            }
            if (least.first < 0 || covered < least) {
                least = covered;
                best = CPoint(x, y);
                if (covered.second == 0)
                    return best;
            }
        }
    return best;
}

void CMentoraView::OnInsertAudio()
{
    if (!IsWriterMode() || !m_bPageShown)
        return;
    AfxMessageBox("Audio insertion is done by adding a function\nbutton set to play an audio clip.  The button\n"
                  "can then be set to automatically play, and can\nalso be hidden if desired.",
                  MB_OK | MB_ICONINFORMATION);
}

void CMentoraView::OnInsertJavaScript()
{
    // The JavaScript objects of the HTML the program writes: the wizard
    // chooses them, its New opens the object editor.
    if (!IsWriterMode() || !m_bPageShown)
        return;
    CJavaScriptWizardDlg dialog(this);
    dialog.DoModal();
}

void CMentoraView::OnInsertFromLibrary()
{
    CPage* page = m_pCurrentPage.get();
    if (!IsWriterMode() || !m_bPageShown || !page)
        return;
    CMediaLibraryDlg dialog(this);
    if (dialog.DoModal() != IDOK || dialog.m_strChosen.IsEmpty())
        return;
    if (!CPage::TakesMediaFile(dialog.m_strChosen)) {
        AfxMessageBox(dialog.m_strChosen + "\nThis kind of file cannot be placed on a page.", MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The page makes the element the file's extension asks for, and the
    // author places it as any inserted element.
    FinishElementGesture();
    const std::vector<ElementPlace> before = ElementPlaces();
    const int nInserted = page->InsertMediaFile(100, 100, dialog.m_strChosen, TRUE);
    NoteInserted(before);
    if (nInserted)
        if (CMentoraDoc* doc = GetDocument())
            doc->SetModifiedFlag(TRUE);
}

// ---------------------------------------------------------------------------
// Placement of new elements

BOOL CMentoraView::TrackPlacement(CSize size, CRect& rcOut)
{
    if (!m_hWnd)
        return FALSE;
    CPlacementTracker tracker(size.cx, size.cy);
    if (!tracker.Track(this) || !tracker.WasPlaced())
        return FALSE;
    rcOut = tracker.GetResult();
    return TRUE;
}

BOOL CMentoraView::ChooseMediaFile(int nKind, MediaChooserOptions& options, CString& strPath)
{
    // A film may also be a sound clip, which becomes an audio element; the
    // chooser opens on the films. A film shown in a picture is a film only.
    const BOOL bWithSound = nKind == MEDIA_CHOOSER_VIDEO && !options.bFilmsOnly;
    const int nTypeFlags = bWithSound ? MEDIA_CHOOSER_VIDEO | MEDIA_CHOOSER_AUDIO : nKind;
    CAudioFileDialog dlg(nTypeFlags, TRUE, nullptr, strPath.IsEmpty() ? nullptr : strPath.GetString(),
                         OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, nullptr, this);
    if (bWithSound)
        dlg.m_nInitialFilterIndex = 2;
    // Opened first in the course's folder (a course not saved has none).
    CString strCourseFolder = GetDocumentPathName();
    GetDirectoryOf(strCourseFolder);
    dlg.m_strDefaultFolder = strCourseFolder;
    dlg.m_bMaintainAspectRatio = options.bMaintainAspectRatio;
    dlg.m_bStretchToFit = options.bStretchToFit;
    dlg.m_bAutoDisplay = options.bAutoDisplay;
    dlg.m_bCenter = options.bCenter;
    dlg.m_bLineArt = options.bLineArt;
    dlg.m_bTile = options.bTile;
    dlg.m_bPlayContinuously = options.bPlayContinuously;
    dlg.m_bRunExternally = options.bRunExternally;
    dlg.m_nCleared = options.bAllowClear ? 1 : 0;
    if (dlg.DoModal() != IDOK) {
        options.bCleared = options.bAllowClear && dlg.m_nCleared == 1;
        return FALSE;
    }
    options.bMaintainAspectRatio = dlg.m_bMaintainAspectRatio;
    options.bStretchToFit = dlg.m_bStretchToFit;
    options.bAutoDisplay = dlg.m_bAutoDisplay;
    options.bCenter = dlg.m_bCenter;
    options.bLineArt = dlg.m_bLineArt;
    options.bTile = dlg.m_bTile;
    options.bPlayContinuously = dlg.m_bPlayContinuously;
    options.bRunExternally = dlg.m_bRunExternally;
    strPath = dlg.GetPathName();
    return !strPath.IsEmpty();
}

int CMentoraView::CopyIntoStore(const CString& strDiskPath, const CString& strSubFileName)
{
    if (!m_pStore || m_pStore->IsReadOnly())
        return IDCANCEL;
    CCopyProgressDlg dlg(this);
    dlg.m_strTitle = "Please Wait";
    dlg.m_pSourceStore = m_pStore;
    dlg.m_pDestStore = m_pStore;
    dlg.m_nSourceMode = APPFILE_DISK;
    dlg.m_nDestMode = APPFILE_SUBFILE;
    dlg.AddFilePair(strDiskPath, strSubFileName);
    return static_cast<int>(dlg.DoModal());
}

BOOL CMentoraView::RefusePictureTooLarge(const CString& strPath, const CString& strName)
{
    const CImage::PlacingCheck check = CImage::CheckForPage(strPath, m_pStore, this);
    if (check.Fits())
        return FALSE;
    AfxMessageBox(CImage::NotPlacedText(strName, check), MB_OK | MB_ICONSTOP);
    return TRUE;
}

BOOL CMentoraView::IsTextPictureTooLarge(int cx, int cy, unsigned long long nHeldBytes)
{
    return CImage::IsTooLargeForPage(cx, cy, nHeldBytes, this);
}

void CMentoraView::TellTextPicturesLeftOut(const CString& strFrom)
{
    AfxMessageBox(CImage::NotPlacedText(strFrom.IsEmpty() ? CString("brought into the text box") : "in " + strFrom),
                  MB_OK | MB_ICONSTOP);
}

// ---------------------------------------------------------------------------
// Deleting, reloading and clearing

void CMentoraView::OnLButtonDown(UINT nFlags, CPoint point)
{
    // A reader's click on the bare page takes the keys back from an answer
    // box or a list, so the page keys turn the page again.
    if (!IsWriterMode() && CWnd::GetFocus() != this)
        SetFocus();
    if (IsWriterMode() && m_pCurrentPage) {
        for (int i = 0; i < PAGE_MAX_IMAGES; ++i) {
            CPageElement* pImage = m_pCurrentPage->GetSlot(PageSlotTable::Images, i);
            if (pImage && pImage->IsSelected())
                pImage->SetSelected(FALSE);
        }
    }
    CView::OnLButtonDown(nFlags, point);
}

void CMentoraView::OnDeleteImage()
{
    if (!IsWriterMode() || !m_pCurrentPage)
        return;
    // A move the author just finished comes before the deletion on the
    // clock; the page keeps what this deletion takes, for Undo.
    FinishElementGesture();
    m_pCurrentPage->ForgetDeleted();
    DropLostElements();
    BOOL bDeleted = FALSE;
    while (m_pCurrentPage->DeleteSelectedElement())
        bDeleted = TRUE;
    if (bDeleted) {
        m_nLastDelete = ++m_nAuthorClock;
        m_ElementPlaces = ElementPlaces();
        if (CMentoraDoc* doc = GetDocument())
            doc->SetModifiedFlag(TRUE);
    }
}

void CMentoraView::OnDeleteTextWindow()
{
    CPageElement* editor = GetActiveEditor();
    if (!IsWriterMode() || !editor || !m_pCurrentPage)
        return;
    CString text;
    text.Format("Confirm Editor Deletion.\n\"%s\"", editor->GetRecord().GetName().GetString());
    if (AfxMessageBox(text, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    // The page keeps the text box, its text and its place, for Undo, as
    // it keeps the elements Delete Image takes.
    FinishElementGesture();
    m_pCurrentPage->ForgetDeleted();
    DropLostElements();
    m_pActiveEditor = nullptr;
    if (m_pCurrentPage->DeleteEditor(editor)) {
        m_nLastDelete = ++m_nAuthorClock;
        m_ElementPlaces = ElementPlaces();
        if (CMentoraDoc* doc = GetDocument())
            doc->SetModifiedFlag(TRUE);
    }
}

void CMentoraView::OnUndoAll()
{
    CTraceScope scope("CMentoraView::OnFileLoadPage()");
    if (!IsWriterMode() || !m_pCurrentPage)
        return;
    if (AfxMessageBox("Warning: you will lose all changes since your last save.\nAre you sure you want to do this.",
                      MB_OKCANCEL | MB_ICONERROR) != IDOK)
        return;
    m_pActiveEditor = nullptr;
    KeepShownPicture();
    m_pCurrentPage->DestroyAllElements();
    // What a pause wrote into the working copy is taken back too.
    if (CMentoraDoc* doc = GetDocument())
        doc->PutBackPageBeforePause(m_pCurrentPage->GetFileName());
    m_pCurrentPage->LoadPage();
    ForgetElementUndo();
    CWnd::Invalidate();
    // With every change taken back the course is as saved: no mark of a
    // change in the title, no save question.
    if (CMentoraDoc* doc = GetDocument(); doc && doc->IsModified() && doc->MatchesSavedCourse())
        doc->SetModifiedFlag(FALSE);
}

void CMentoraView::OnClearPage()
{
    if (!IsWriterMode() || !m_pCurrentPage)
        return;
    m_pActiveEditor = nullptr;
    m_pCurrentPage->DestroyAllElements();
    ForgetElementUndo();
    if (CMentoraDoc* doc = GetDocument())
        doc->SetModifiedFlag(TRUE);
    CWnd::Invalidate();
}

void CMentoraView::ReloadShownPage()
{
    if (!m_pCurrentPage)
        return;
    const PageWork work(*this);
    // The page is made again from its file, as when it is left and come
    // back to: one whose changes cannot be written there stays as it is.
    if (!MayLeavePage())
        return;
    m_pActiveEditor = nullptr;
    KeepShownPicture();
    m_pCurrentPage->DestroyAllElements();
    m_pCurrentPage->LoadPage();
    ForgetElementUndo();
    m_pActiveEditor = m_pCurrentPage->GetFirstEditor();
}

// ---------------------------------------------------------------------------
// Adding a page

void CMentoraView::OnNewPage()
{
    if (!IsWriterMode() || !m_pCurrentBook || !m_pStore || m_pStore->IsReadOnly())
        return;
    if (HasRoomFor(4096) <= 0)
        return;
    CString strName = "Page Name";
    if (AreRegistrySettingsBound() && g_regPageAddAskName.GetValue() != 0) {
        CEditTextDlg dlg(this);
        dlg.m_strCaption = "Page Name";
        dlg.m_strText = strName;
        if (dlg.DoModal() != IDOK)
            return;
        if (!dlg.m_strText.IsEmpty())
            strName = dlg.m_strText;
    }
    // The new page is shown in place of this one.
    if (!MayLeavePage())
        return;
    const int nIndex = m_pCurrentBook->AddPage(strName, "Chapter Name", m_pCurrentBook->GetPageCount() == 0, 0);
    if (nIndex < 0)
        return;
    if (CMentoraDoc* doc = GetDocument())
        doc->SetModifiedFlag(TRUE);
    // The new page's file is written at once, so that the book never lists
    // a page without one.
    {
        CPage blank(this, m_pCurrentBook, m_pCurrentBook->GetPageGuid(nIndex),
                    m_pCurrentBook->GetPageFileName(nIndex), m_pStore, m_pCurrentBook->GetPageId(nIndex));
        if (!blank.SavePage()) {
            m_pCurrentBook->DeletePage(nIndex);
            return;
        }
    }
    m_pCurrentBook->Save(0);
    GoToPage(nIndex);
}

// ---------------------------------------------------------------------------
// Grid size

void CMentoraView::OnGridSize()
{
    if (!AreRegistrySettingsBound())
        return;
    CEditNumberDlg dlg(this);
    dlg.m_strCaption = "Edit Grid Size";
    dlg.m_nMinimum = kGridMinimum;
    dlg.m_nMaximum = kGridMaximum;
    dlg.m_nResult = g_regGridSize.GetValue();
    if (dlg.DoModal() != IDOK)
        return;
    g_regGridSize = dlg.m_nResult;
    CWnd::Invalidate();
    ReloadShownPage();
}

// ---------------------------------------------------------------------------
// Spell checking

namespace {

// While a check runs, a running action keeps the pages' timed actions and
// jumps quiet.
class CQuietActions {
public:
    CQuietActions() { m_action.SetRunning(TRUE); }
    ~CQuietActions() { m_action.SetRunning(FALSE); }
    CQuietActions(const CQuietActions&) = delete;
    CQuietActions& operator=(const CQuietActions&) = delete;

private:
    CFunctionAction m_action;
};

} // namespace

void CMentoraView::OnSpellCheckPage()
{
    CQuietActions quiet;
    if (IsWriterMode() && m_pCurrentPage)
        m_pCurrentPage->SpellCheck();
}

int CMentoraView::SpellCheckBook()
{
    if (!m_pCurrentBook)
        return 1;
    OnFirstPage();
    int nResult = 1;
    while (m_bPageShown && m_pCurrentPage) {
        nResult = m_pCurrentPage->SpellCheck();
        if (nResult != 1 || m_pCurrentBook->GetNextPage(0) == -1)
            break;
        const int nBefore = GetShownPageIndex();
        NextPage(0, 0);
        if (GetShownPageIndex() == nBefore)
            break; // no way on: never check the same page forever
    }
    return nResult;
}

void CMentoraView::OnSpellCheckBook()
{
    CQuietActions quiet;
    if (IsWriterMode())
        SpellCheckBook();
}

void CMentoraView::OnSpellCheckCourse()
{
    if (!IsWriterMode())
        return;
    CQuietActions quiet;
    int nResult = 1;
    for (int i = 0; i < m_Course.GetSize() && nResult == 1; ++i) {
        SetCurrentBook(m_Course.GetAt(i));
        nResult = SpellCheckBook();
    }
}

// ---------------------------------------------------------------------------
// Slide series

void CMentoraView::OnInsertSlideSeries()
{
    // Nothing is stored on the page: the series lives while the composer
    // is open.
    if (IsWriterMode() && m_bPageShown && m_pCurrentPage)
        m_pCurrentPage->InsertSlideSeries();
}

void CMentoraView::RunSlideComposer()
{
    CSlideComposerDlg dlg(nullptr);
    dlg.DoModal();
}

void CMentoraView::OnTestBed()
{
    if (AfxMessageBox("Remove orphans and compress/decompress all pages?", MB_YESNO | MB_ICONQUESTION) == IDYES)
        return;
    if (AfxMessageBox("View Slide Composer Dialog?", MB_YESNO | MB_ICONQUESTION) == IDYES)
        RunSlideComposer();
}
