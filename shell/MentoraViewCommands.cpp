// CMentoraView, command table: the view's own commands with their enable
// rules (course properties, reader mode, saving the page, the grid and the
// other settings the menus switch, the notes file, the tool dialogs) and the
// relay of the rich-text commands to the active text element.
#include "shell/MentoraView.h"

#include "foundation/RegistrySettings.h"
#include "foundation/RunApplication.h"
#include "foundation/ZyntraceClient.h"
#include "platform/core/Path.h"
#include "foundation/ui/DebugRegistryDlg.h"
#include "foundation/ui/ToolTipManagerDlg.h"
#include "exchange/SendMailDlg.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/File.h"
#include "platform/core/FileSystem.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/WindowApi.h"
#include "resources/ids/MainFrame.h"
#include "resources/ids/ViewCommands.h"
#include "shell/HeldMessages.h"
#include "shell/MainFrame.h"
#include "shell/MentoraDoc.h"
#include "shell/ProgramMode.h"
#include "store/PmtStore.h"
#include "store/model/Page.h"
#include "store/model/TextCommandTarget.h"
#include "store/ui/NavObjInfoDlg.h"
#include "store/ui/PmtDirectoryDlg.h"

#include <iterator>
#include <vector>

namespace {

// Slow-motion message processing: the page loader waits before each record.
BOOL g_bSlowMotion = FALSE;

// The text command code of each relayed command id, in code order.
constexpr UINT kTextCommandIds[] = {
    32940, 32949, 32945, 32944, 32946, 33006, 33005, 33004, 32961, 32950, // 0-9
    32962, 32952, 32958, 32953, 32957, 32956, 32959, 32955, 32954, 32960, // 10-19
    32951, 32948, 32947, 32975, 32973, 32976, 32964, 32967, 32970, 32968, // 20-29
    32969, 32966, 32971, 32972, 32963, 32977, 32974, 32965, 32981, 32979, // 30-39
    32980, 32978, 32997, 33002, 32996, 32999, 33000, 32998, 32995, 33001, // 40-49
    32990, 32991, 32992, 32987, 32982, 32983, 32985, 32989, 32988, 32993, // 50-59
    32994, 32986, 33003, 32942, 32943, 32941, 33007, 33008, 33040, 33046, // 60-69
    34034,                                                                // 70
};
static_assert(std::size(kTextCommandIds) == 71);

} // namespace

void CMentoraView::MapCommandTable()
{
    // Commands with no work behind them answer nothing.
    MapCommand(ID_ESCAPE_KEY, &CMentoraView::OnNothing);
    MapCommand(ID_INSERT_PROTOTYPE, &CMentoraView::OnNothing);
    MapCommand(ID_INSERT_OLE_OBJECT, &CMentoraView::OnNothing);

    MapCommand(ID_TOOLTIP_MANAGER, &CMentoraView::OnToolTipManager);
    MapCommand(ID_SMTP_TEST, &CMentoraView::OnSmtpTest);
    MapCommand(ID_SHOW_TOOLTIPS, &CMentoraView::OnShowToolTips);
    MapUpdateCommandUI(ID_SHOW_TOOLTIPS, &CMentoraView::OnUpdateShowToolTips);
    MapCommand(ID_READER_MODE, &CMentoraView::OnReaderMode);
    MapUpdateCommandUI(ID_READER_MODE, &CMentoraView::OnUpdateReaderMode);
    MapCommand(ID_SAVE_PAGE, &CMentoraView::OnSavePage);
    MapUpdateCommandUI(ID_SAVE_PAGE, &CMentoraView::OnUpdateWriterOnly);
    MapCommand(ID_NAVOBJ_INFO, &CMentoraView::OnNavObjInfo);
    MapCommand(ID_SLOW_MOTION, &CMentoraView::OnSlowMotion);
    MapUpdateCommandUI(ID_SLOW_MOTION, &CMentoraView::OnUpdateSlowMotion);
    MapCommand(ID_ARRANGE_ZORDER, &CMentoraView::OnArrangeZOrder);
    MapCommand(ID_DEBUG_REGISTRY, &CMentoraView::OnDebugRegistry);
    MapUpdateCommandUI(ID_DEBUG_REGISTRY, &CMentoraView::OnUpdateDebugRegistry);
    MapCommand(ID_VIEW_TECH_OPTIONS, &CMentoraView::OnViewTechOptions);
    MapUpdateCommandUI(ID_VIEW_TECH_OPTIONS, &CMentoraView::OnUpdateViewTechOptions);
    // The New Features dialog is the frame's; authors only.
    MapUpdateCommandUI(ID_SHOW_NEW_FEATURES, &CMentoraView::OnUpdateWriterOnly);
    MapCommand(ID_VIEW_GRID, &CMentoraView::OnViewGrid);
    MapUpdateCommandUI(ID_VIEW_GRID, &CMentoraView::OnUpdateViewGrid);
    MapCommand(ID_SNAP_TO_GRID, &CMentoraView::OnSnapToGrid);
    MapUpdateCommandUI(ID_SNAP_TO_GRID, &CMentoraView::OnUpdateSnapToGrid);
    MapCommand(ID_EDIT_NOTES, &CMentoraView::OnEditNotes);
    MapUpdateCommandUI(ID_EDIT_NOTES, &CMentoraView::OnUpdateBook);
    MapCommand(ID_PMT_DIRECTORY, &CMentoraView::OnPmtDirectory);
    MapCommand(ID_VIEW_TRANSITIONS, &CMentoraView::OnViewTransitions);
    MapUpdateCommandUI(ID_VIEW_TRANSITIONS, &CMentoraView::OnUpdateViewTransitions);
    MapCommand(ID_IMPORT_RTF, &CMentoraView::OnImportRtf);
    MapCommand(ID_CONFIGURE_TESTS, &CMentoraView::OnConfigureTests);
    MapCommand(ID_TEST_BED, &CMentoraView::OnTestBed);
    MapUpdateCommandUI(ID_TEST_BED, &CMentoraView::OnUpdateAlways);
    MapUpdateCommandUI(ID_CONFIGURE_TESTS, &CMentoraView::OnUpdateWriterOnly);
    MapUpdateCommandUI(ID_IMPORT_RTF, &CMentoraView::OnUpdateEditor);

    // Rows whose work is not part of the program yet (left open, or waiting
    // for the dialog that does it) stay greyed rather than answer nothing.
    for (UINT nID : {ID_INSERT_FLASHCARD, ID_SAVE_TEMPLATE, ID_DISTRIBUTION_WIZARD,
                     ID_POWERPOINT_SLIDES, ID_INSERT_RTF_FILE, ID_TEXT_INSERT_COLUMN}) {
        MapCommand(nID, &CMentoraView::OnNothing);
        MapUpdateCommandUI(nID, &CMentoraView::OnUpdateDisabled);
    }

    // The rich-text relay.
    for (UINT nID : kTextCommandIds) {
        if (nID == ID_INSERT_HYPERTEXT)
            MapCommand(nID, &CMentoraView::OnInsertHypertext);
        else
            MapCommandRange(nID, nID, &CMentoraView::OnTextCommand);
        MapUpdateCommandUI(nID, &CMentoraView::OnUpdateTextCommand);
    }
}

// ---------------------------------------------------------------------------
// Enable rules

void CMentoraView::OnUpdateAlways(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}

void CMentoraView::OnUpdateDisabled(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(FALSE);
}

void CMentoraView::OnUpdatePage(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_bPageShown);
}

void CMentoraView::OnUpdateWriter(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(IsWriterMode() && m_bPageShown);
}

void CMentoraView::OnUpdateWriterOnly(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(IsWriterMode());
}

void CMentoraView::OnUpdateEditor(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(GetActiveEditor() != nullptr);
}

void CMentoraView::OnUpdateBook(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pCurrentBook != nullptr);
}

// ---------------------------------------------------------------------------
// Course properties and the mode

// Nothing to switch before the first page is up; a book that holds no page
// (its file failed its check) shows none, and still switches.
BOOL CMentoraView::CanSwitchMode() const
{
    return m_bPageShown || (m_pCurrentBook && m_pCurrentBook->GetPageCount() == 0);
}

void CMentoraView::OnUpdateReaderMode(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(CanSwitchMode());
    pCmdUI->SetCheck(IsWriterMode() ? 0 : 1);
}

void CMentoraView::OnReaderMode()
{
    if (!CanSwitchMode())
        return;
    CMentoraDoc* doc = GetDocument();
    if (IsWriterMode()) {
        // Reader mode shows the course as the author left it, from the
        // working copy, and asks nothing: the changes stay the author's,
        // changed mark and all, to be saved or dropped when the course is
        // closed. What the author changed goes into the working copy first;
        // a page that cannot be written there (the author is told why)
        // stays in Writer mode, since a reader would not see it as it is.
        const BOOL bPreview = doc && doc->IsEditing() && m_pStore && m_pStore->IsOpen() && !m_pStore->IsReadOnly();
        if (bPreview) {
            if (m_pCurrentPage && m_bPageShown && !MayLeavePage())
                return;
        }
        // The books and settings go there too once the author changed
        // anything (a course left as it was is not written at all).
        if (bPreview && doc->IsModified()) {
            CHeldMessages steps;
            const BOOL bKept = SaveCourseChanges(TRUE);
            steps.Release();
            if (!bKept) {
                AfxMessageBox("Can't show the course in Reader mode.\n" +
                                  (steps.Empty() ? CString("Its working copy could not be written.") : steps.Texts()),
                              MB_OK | MB_ICONERROR);
                return;
            }
        }
        m_Course.ClearAllScores();
        if (m_nTestLevel)
            FinishTest(1);
        RemoveTestBooks();
        SetWriterMode(FALSE);
        m_pActiveEditor = nullptr;
        // The reader writes nothing into the course: the working copy takes
        // no writes until the author is back (or saves it on closing).
        if (bPreview)
            m_pStore->HoldWrites();
        ShowMode();
        // The shown page's elements were made for the author (trackers,
        // editable text, films at rest): they are made again for the reader,
        // from the page as the working copy holds it.
        ReloadShownPage();
        if (m_pCurrentPage)
            m_pCurrentPage->InvalidateView();
        CWnd::Invalidate();
        return;
    }
    // Back to Writer mode, with a clean score list, page history and test
    // state. A course the author only looked at as a reader is still the
    // author's: its working copy takes the changes again. Otherwise the
    // Writer password, then a working copy of the course.
    if (!doc || (!doc->IsEditing() && doc->GetCoursePath().IsEmpty()))
        return;
    const BOOL bPreviewed = doc->IsEditing();
    if (!bPreviewed && !AskWriterPassword())
        return;
    // A running test ends before the author's mode begins: on its score
    // page as the page's own button ends it (the switch is a way off the
    // page), while its questions are still being answered quietly. A
    // review begun at its end keeps the reader in it.
    if (IsOnTestEndPage())
        MayLeavePage();
    else if (m_nTestLevel > 0)
        FinishTest(1);
    if (m_nTestLevel > 0)
        return;
    RemoveTestBooks();
    m_Course.ClearAllScores();
    m_PageStack.Clear();
    m_nTestLevel = 0;
    SetWriterMode(TRUE);
    if (bPreviewed) {
        if (m_pStore)
            m_pStore->ReleaseWrites();
        ShowMode();
        ReloadShownPage();
        CWnd::Invalidate();
        return;
    }
    if (!doc->BeginEditing()) {
        SetWriterMode(FALSE);
        return;
    }
    ShowMode();
    // A working copy taken back after a crash holds other pages: the
    // course is read again from it. Otherwise it holds what the view has,
    // and the shown page is made again with the author's elements
    // (editable text, trackers).
    // The same when another run saved the course since it was read here.
    if (doc->TakeCourseChangedSinceRead() || doc->IsModified())
        ReloadCourse();
    else
        ReloadShownPage();
    CWnd::Invalidate();
}

// ---------------------------------------------------------------------------
// Settings the menus switch

void CMentoraView::OnShowToolTips()
{
    g_regViewToolTips = g_regViewToolTips.GetValue() == 1 ? 0 : 1;
}

void CMentoraView::OnUpdateShowToolTips(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(g_regViewToolTips.GetValue() == 1 ? 1 : 0);
}

BOOL CMentoraView::IsSlowMotion()
{
    return g_bSlowMotion;
}

int CMentoraView::GetSlowMotionDelay() const
{
    return g_bSlowMotion ? g_regSlowMotionDelay.GetValue() : 0;
}

void CMentoraView::OnSlowMotion()
{
    g_bSlowMotion = g_bSlowMotion ? FALSE : TRUE;
}

void CMentoraView::OnUpdateSlowMotion(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(g_bSlowMotion ? 1 : 0);
}

void CMentoraView::OnArrangeZOrder()
{
    if (m_pCurrentPage)
        m_pCurrentPage->ArrangeZOrder();
}

void CMentoraView::OnDebugRegistry()
{
    CDebugRegistryDlg dlg(this);
    dlg.DoModal();
}

void CMentoraView::OnUpdateDebugRegistry(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(g_regViewTechOptions.GetValue() != 0);
}

void CMentoraView::OnViewTechOptions()
{
    g_regViewTechOptions = (g_regViewTechOptions.GetValue() & 1) ^ 1;
}

void CMentoraView::OnUpdateViewTechOptions(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(g_regViewTechOptions.GetValue() == 1 ? 1 : 0);
}

void CMentoraView::OnViewGrid()
{
    g_regWriterShowGrid = g_regWriterShowGrid.GetValue() != 0 ? 0 : 1;
    CWnd::Invalidate();
}

void CMentoraView::OnUpdateViewGrid(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_bPageShown);
    pCmdUI->SetCheck(g_regWriterShowGrid.GetValue() != 0 ? 1 : 0);
}

void CMentoraView::OnSnapToGrid()
{
    g_regSnapToGrid = g_regSnapToGrid.GetValue() != 0 ? 0 : 1;
    CWnd::Invalidate();
}

void CMentoraView::OnUpdateSnapToGrid(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_bPageShown);
    pCmdUI->SetCheck(g_regSnapToGrid.GetValue() != 0 ? 1 : 0);
}

void CMentoraView::OnViewTransitions()
{
    g_regViewEffects = g_regViewEffects.GetValue() ^ 1;
}

void CMentoraView::OnUpdateViewTransitions(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_bPageShown);
    pCmdUI->SetCheck(g_regViewEffects.GetValue() == 1 ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Tool dialogs

void CMentoraView::OnToolTipManager()
{
    CToolTipManagerDlg dlg(this);
    dlg.DoModal();
}

// The mail test: the user types a message and sends it through the
// configured mail server, watching the server's replies.
void CMentoraView::OnSmtpTest()
{
    CSendMailDlg dlg(nullptr, FALSE);
    dlg.DoModal();
}

void CMentoraView::OnNavObjInfo()
{
    CNavObjInfoDlg dlg(this);
    dlg.m_pNavObj = m_pCurrentBook;
    dlg.DoModal();
}

void CMentoraView::OnPmtDirectory()
{
    CPmtDirectoryDlg dlg(this);
    dlg.m_pStore = m_pStore;
    dlg.DoModal();
}

// ---------------------------------------------------------------------------
// Notes

CString CMentoraView::NotesFilePath(const CString& strCoursePath)
{
    if (strCoursePath.GetLength() < 3)
        return CString();
    return strCoursePath.Left(strCoursePath.GetLength() - 3) + "TXT";
}

void CMentoraView::OnEditNotes()
{
    CMentoraDoc* doc = GetDocument();
    if (!m_pCurrentBook || !doc)
        return;
    const CString strNotes = NotesFilePath(doc->GetCoursePath());
    if (strNotes.IsEmpty())
        return;
    if (GetFileAttributes(strNotes) == INVALID_FILE_ATTRIBUTES) {
        // Made new, never through a link or over anything else standing at
        // the name (a link to nowhere would create its target).
        const std::string native = platform::NativePath(strNotes.GetString());
        platform::CAtomicFile file;
        const BOOL bMade = file.Open(native, 0644) &&
                           file.Write(strNotes.GetString(), static_cast<size_t>(strNotes.GetLength())) &&
                           file.Commit(platform::CAtomicFile::Replace::NeverExisting);
        if (!bMade && platform::PathExists(native)) {
            AfxMessageBox("The notes file " + strNotes + " can't be made: something else stands at its name.",
                          MB_OK | MB_ICONSTOP);
            return;
        }
    }
    // The file goes to the program as one argument (quoted, so that blanks
    // in the path stay inside it); a notes program this desktop lacks (the
    // default names one of another platform) leaves the file to the
    // desktop's own opener, and a failure names the file, not that program.
    CString strCommand = g_regNotesApplication.GetValue();
    if (strCommand.IsEmpty() || !foundation::IsProgramAvailable(strCommand))
        strCommand = strNotes;
    else
        strCommand += " \"" + strNotes + "\"";
    std::vector<char> buffer(static_cast<size_t>(strCommand.GetLength()) + 1, 0);
    std::copy(strCommand.GetString(), strCommand.GetString() + strCommand.GetLength(), buffer.begin());
    RunApplication(buffer.data(), SW_SHOW);
}

void CMentoraView::OnImportRtf()
{
    // The element asks for the file; what it takes in changes the course.
    if (CPageElement* editor = GetActiveEditor())
        if (editor->ImportFile(CString(), TRUE))
            ElementChanged();
}

// ---------------------------------------------------------------------------
// The rich-text relay

int CMentoraView::TextCommandCode(UINT nID)
{
    for (int i = 0; i < static_cast<int>(std::size(kTextCommandIds)); ++i)
        if (kTextCommandIds[i] == nID)
            return i;
    return -1;
}

UINT CMentoraView::TextCommandId(int nCode)
{
    if (nCode < 0 || nCode >= static_cast<int>(std::size(kTextCommandIds)))
        return 0;
    return kTextCommandIds[nCode];
}

CPageElement* CMentoraView::GetActiveEditor()
{
    // A text element that took the focus since becomes the active editor.
    if (m_pCurrentPage) {
        const int nEditors = m_pCurrentPage->GetCount(PageSlotTable::Editors);
        for (int i = 0; i < nEditors; ++i) {
            CPageElement* editor = m_pCurrentPage->GetSlot(PageSlotTable::Editors, i);
            auto* target = dynamic_cast<CTextCommandTarget*>(editor);
            if (target && target->HasTextFocus() && editor != m_pActiveEditor) {
                m_pActiveEditor = editor;
                m_pCurrentPage->UpdateEditorCaptions(editor);
                break;
            }
        }
    } else {
        m_pActiveEditor = nullptr;
    }
    return m_pActiveEditor;
}

CTextCommandTarget* CMentoraView::ActiveTextTarget()
{
    return dynamic_cast<CTextCommandTarget*>(GetActiveEditor());
}

int CMentoraView::RelayTextCommand(int nCode)
{
    CTextCommandTarget* target = ActiveTextTarget();
    return target ? target->ExecuteCommand(nCode) : -1;
}

void CMentoraView::RelayTextUpdate(int nCode, CCmdUI* pCmdUI)
{
    CTextCommandTarget* target = ActiveTextTarget();
    if (!target) {
        pCmdUI->Enable(FALSE);
        return;
    }
    TextCommandState state;
    target->UpdateCommandState(nCode, state);
    pCmdUI->Enable(state.bEnabled);
    if (state.nCheck >= 0)
        pCmdUI->SetCheck(state.nCheck);
}

void CMentoraView::OnTextCommand(UINT nID)
{
    RelayTextCommand(TextCommandCode(nID));
}

void CMentoraView::OnUpdateTextCommand(CCmdUI* pCmdUI)
{
    RelayTextUpdate(TextCommandCode(pCmdUI->m_nID), pCmdUI);
}

void CMentoraView::OnInsertHypertext()
{
    if (CTextCommandTarget* target = ActiveTextTarget())
        target->InsertHypertext();
}
