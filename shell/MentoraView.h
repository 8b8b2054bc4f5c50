// CMentoraView: the central view. It holds the course in memory (its books),
// the current book and page, the page history, the course settings, the
// media cache and the one queued page jump; it shows the first page 333 ms
// after a course was read, changes pages, moves through the course and
// carries out jumps after the click that asked for them.
#pragma once

#include "platform/gdi/Bitmap.h"
#include "platform/ui/View.h"

#include <chrono>
#include "shell/CourseSettings.h"
#include "shell/HelpBar.h"
#include "questions/QuestionServices.h"
#include "store/MultimediaCache.h"
#include "store/model/NavObjArray.h"
#include "store/model/PageStack.h"
#include "store/model/PageHost.h"
#include "exchange/TemplateMedia.h"
#include "exchange/TextCourseParser.h"
#include "foundation/HeldMessages.h"

#include <map>
#include <memory>
#include <vector>

struct TrackingSettings;

class CMentoraDoc;
class CPage;
class CPageElement;
class CPmtStore;
class CTextCommandTarget;

// The internal command that carries out the pending jump.
constexpr UINT ID_EXECUTE_JUMP = 1091;
constexpr UINT ID_FIRST_PAGE = 32906;
constexpr UINT ID_NEXT_PAGE_CMD = 32907;
constexpr UINT ID_PREV_PAGE_CMD = 32908;
constexpr UINT ID_LAST_PAGE = 32909;
constexpr UINT ID_SAVE_PAGE = 32903;
constexpr UINT FIRST_PAGE_TIMER = 1;
constexpr UINT FIRST_PAGE_DELAY = 333;
// A pause in the author's changes after which they go into the working copy.
constexpr UINT RECOVERY_TIMER = 2;
constexpr UINT RECOVERY_DELAY = 1500;

// The one queued page jump.
struct PendingJump {
    int bPending = 0;
    int nKind = 0;
    int nBookId = -1;
    CGuidValue PageGuid;
    int nScope = 0;
    CString strName;
};

class CMentoraView : public CView, public CPageHost, public CImportPageHost {
    DECLARE_DYNCREATE(CMentoraView)

public:
    CMentoraView();
    ~CMentoraView() override;

    CMentoraDoc* GetDocument() const;

    // Life cycle.
    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;
    // What the view shows while no course is open.
    static const char* const kEmptyStartHint;
    BOOL IsSelected(const CObject*) const { return TRUE; }

    // Pages. FALSE when the shown page was not left (see MayLeavePage).
    BOOL GoToPage(int nIndex);
    void DeleteCurrentPage();
    // Whether a page is being built or let go just now: a message box it
    // shows runs a loop of its own, in which timers and posted messages are
    // still delivered.
    BOOL IsPageWorkRunning() const { return m_nPageWork > 0; }
    // Commands reach the view here, from the frame and from the view's own
    // window. While a page is built or let go, a command waits and runs
    // after that, when nothing is left half made.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Leaves on the view's own surface the picture of the view and the
    // page's elements as they show now, so that the next page comes in
    // over what was on the screen.
    void KeepShownPicture();
    // While a dialog works on the course without the page (the Table of
    // Contents lets it go, as it may move or delete it), the view goes on
    // showing the picture the page made, not an empty page.
    void HoldShownPicture();
    void DropHeldPicture();
    // While pages are shown only to be written out (Page to HTML), the
    // window's title stays on the author's page; it follows the shown page
    // again when the hold ends.
    class TitleHold {
    public:
        explicit TitleHold(CMentoraView& view) : m_view(view) { ++m_view.m_nTitleHeld; }
        ~TitleHold()
        {
            if (--m_view.m_nTitleHeld == 0)
                m_view.UpdatePageTitle();
        }
        TitleHold(const TitleHold&) = delete;
        TitleHold& operator=(const TitleHold&) = delete;

    private:
        CMentoraView& m_view;
    };
    void UpdatePageTitle();
    CNavObjBase* FindBookById(int nBookId) const;
    void SetScreenSize(UINT nWidth, UINT nHeight, UINT nMode);
    void SendMessageToKids(UINT message, WPARAM wParam, LPARAM lParam);
    void OnSavePage() override;
    // Writes the shown page, the books, their list and the course settings
    // into the store; FALSE when a step failed (each step has said so).
    // A save forgets what Undo could take back of insertions and deletions;
    // a write that keeps the changes for a crash (bKeepUndo) keeps it.
    BOOL SaveCourseChanges(BOOL bKeepUndo = FALSE);
    // Marks the course modified when the shown page differs from its file:
    // the last word on changes no element reported.
    void NoteUnsavedChanges();
    void ElementChanged() override;
    // After a pause in the author's changes: the shown page, the books and
    // the settings go into the working copy, so that a program killed then
    // still has them to offer back, whatever the change was (Undo keeps
    // what it can take back). Not while a loop of a dialog or a message
    // runs, nor while the mouse is held: it is tried again after another
    // pause.
    void KeepChangesForRecovery();
    // Whether the shown page may be left. Every way off a page asks here
    // before it changes anything: in Writer mode the page goes into the
    // working copy first, and when its changes cannot be written there
    // the page stays shown with them (the author was told) and the way
    // off is not taken. The page that shows a finished test's score is
    // left through the test's end only, whichever way the reader takes
    // (a jump, the contents, a page key, the mode switch): the end runs
    // as the page's own button runs it (Score dialog, review), takes the
    // reader where that button does, and the way asked for is not taken.
    BOOL MayLeavePage();
    // Before the shown page is left in Writer mode: FALSE when its changes
    // could not be written into the working copy (the author was told).
    BOOL KeepPageBeforeLeaving();
    // The course changed: the pause after it is waited for.
    void NoteCourseChanged();
    // The author pressed, typed or ran a command while editing, which may
    // change the course without a word: the pause after it is waited for.
    void AwaitPause();
    // Whether a pause is awaited after which changes may go into the
    // working copy.
    BOOL IsAwaitingPause() const { return m_bAwaitingPause; }
    // Saves and lets go of everything that belongs to the open course (page,
    // books, history, pending jump, media cache) before the document closes
    // its store or opens another course in it.
    void ReleaseCourse(BOOL bSave);

    // Navigation (commands 32906-32909) and queued jumps (1091).
    void OnFirstPage();
    void OnLastPage();
    void OnNextPage();
    int NextPage(int bAsk, int bAllowCrossing);
    void OnPrevPage();
    void OnUpdateNextPage(CCmdUI* pCmdUI);
    void OnUpdatePrevPage(CCmdUI* pCmdUI);
    // The page keys of Reader mode: Page Down, Right and Down give Next;
    // Page Up, Left and Up give Previous; Home gives First and End Last
    // (0 for any other key).
    static UINT PageKeyCommand(UINT nKey);
    // Runs the command of a page key pressed in the course's window (not in
    // a dialog, nor in an element that takes the key itself); TRUE when the
    // key was used.
    BOOL TranslatePageKey(const MSG* pMsg);
    // A press on the course's window outside a web page that has the
    // keyboard takes the keyboard back to the view, so that the page keys
    // turn the course's pages again.
    void TakeKeyboardFromWebPage(const MSG* pMsg);
    // Writer mode: a mouse button going down on the page selects the
    // element pressed on (none on the bare page), takes the keyboard from a
    // text element pressed outside of, ends the author's last gesture (an
    // element moved or resized with the mouse is noted for Undo) and notes
    // where the elements stand before the next one. A press on the sizing
    // frame of a text element moves or resizes it (TRUE: the press was
    // taken for that).
    BOOL WatchElementGesture(const MSG* pMsg);
    // The page jumps the page history asks for (ModelServices) while the
    // view returns through it, and those the shown page asks for as its host.
    BOOL RequestJump(int nKind, const CGuidValue& pageGuid, const CString& name, int nBookId, int nScope) override;
    void PostJumpCommand() override;

    // What the shown page asks of its view.
    BOOL HasWindow() const override { return m_hWnd != nullptr; }
    // What function actions ask of their view.
    BOOL PostViewCommand(UINT nCommandId) override;
    BOOL PostMainWindowCommand(UINT nCommandId) override;
    int GetTestLevel() const override { return m_nTestLevel; }
    CString GetPageDisplayName(int nBookId, const CGuidValue& pageGuid) const override;
    BOOL HasPage(int nBookId, const CGuidValue& pageGuid) const override;
    BOOL ChoosePage(int& nBookId, CGuidValue& pageGuid, CString& strBookName) override
    {
        return OnViewToc(nBookId, pageGuid, strBookName) == 1 ? TRUE : FALSE;
    }
    CRect GetClientRect() const override;
    void Invalidate(BOOL bErase) override;
    void FillClient(COLORREF crColour) override;
    void RunTransition(CPageTransition& transition, COLORREF crFill, BOOL bForce) override;
    COLORREF GetDefaultPageColour() const override { return m_CourseSettings.m_crBackground; }
    BOOL GetCompressedPages() const override { return m_CourseSettings.m_bCompressPages != 0; }
    BOOL IsReaderMode() const override;
    CPmtStore* GetDocumentStore() const override;
    CString GetDocumentPathName() const override;
    int HasRoomFor(int nBytes) override;
    void OnExecuteJump();
    int ExecutePendingJump();

    // Command table: the view's own commands and their enable rules.
    void OnReaderMode();
    void OnEditCourseProperties();
    void OnToolTipManager();
    void OnSmtpTest();
    void OnShowToolTips();
    void OnSlowMotion();
    void OnArrangeZOrder();
    void OnNavObjInfo();
    void OnDebugRegistry();
    void OnViewTechOptions();
    void OnViewGrid();
    void OnSnapToGrid();
    void OnViewTransitions();
    void OnEditNotes();
    void OnPmtDirectory();
    void OnImportRtf();
    void OnNothing() {}
    void OnInsertSlideSeries();
    void OnTestBed();
    // Authoring commands: the text element's data, page templates, the
    // text interchange import and the support page.
    void OnFormatText();
    void OnSaveTextData();
    void OnLoadTextData();
    void OnEditTemplate();
    void OnImportKxf();
    void OnOnlineSupport();
    // Undo in the active text element.
    void OnEditUndo();
    // Element moves Ctrl+Z can take back: where the page's elements stood
    // when the author's last gesture began, and the moves found since,
    // newest last (each the elements a gesture moved, with their places).
    struct ElementPlace {
        CPageElement* pElement;
        CRect rc;
    };
    std::vector<ElementPlace> ElementPlaces() const;
    void FinishElementGesture();
    BOOL UndoElementMove();
    std::vector<ElementPlace> m_ElementPlaces;
    std::vector<std::vector<ElementPlace>> m_ElementMoves;
    // When each move of m_ElementMoves, the last change of a text and the
    // last deletion of elements (the page keeps what they were) were noted,
    // on one clock: Undo takes back whichever came last.
    std::vector<int> m_ElementMoveTimes;
    int m_nAuthorClock = 0;
    // Changes the course reported, and how many of them the working copy
    // holds since the last pause.
    int m_nCourseChanges = 0;
    int m_nKeptCourseChanges = 0;
    BOOL m_bAwaitingPause = FALSE;
    int m_nLastTextChange = 0;
    int m_nLastDelete = 0;
    BOOL UndoElementDelete();
    // The elements the author's insert commands added, with the time of
    // each command on the same clock, newest last: Undo takes an insertion
    // back. A page save forgets them, as it forgets the deletions.
    struct InsertNote {
        CPageElement* pElement;
        int nTime;
    };
    std::vector<InsertNote> m_Inserts;
    // Notes what an insert command added to the page that held the
    // elements before.
    void NoteInserted(const std::vector<ElementPlace>& before);
    BOOL UndoElementInsert();
    // Forgets the moves and insertions of elements that are neither on the
    // page nor kept by the page to be put back.
    void DropLostElements();
    // Forgets every element action Undo could take back.
    void ForgetElementUndo();
    // The element of the page whose window is the window or holds it.
    CPageElement* ElementOfWindow(CWnd* pWnd) const;
    // The drag of a text element's sizing frame from a press at the point
    // (the element window's client coordinates); FALSE when the point is
    // not on the frame.
    BOOL TrackTextFrame(CPageElement* pText, CPoint point);
    // Puts the elements of a page file made from a template on the shown
    // page; FALSE (told) when the page file could not be written.
    BOOL ApplyTemplatePage(const CString& strTemplatePage);
    void DeleteSubFileQuietly(const CString& strName);
    // The notes file of a course: its path with "TXT" for its last three
    // characters.
    static CString NotesFilePath(const CString& strCoursePath);
    // Slow motion: the page loader waits before each record.
    static BOOL IsSlowMotion();
    int GetSlowMotionDelay() const override;

    // Rich-text commands handed to the active text element (codes 0-70).
    CPageElement* GetActiveEditor();
    void SetActiveEditor(CPageElement* pEditor) { m_pActiveEditor = pEditor; }
    int RelayTextCommand(int nCode);
    void RelayTextUpdate(int nCode, CCmdUI* pCmdUI);
    // The text command code of a command id; -1 when it is not relayed.
    static int TextCommandCode(UINT nID);
    static UINT TextCommandId(int nCode);

    // Writer-mode editing and insert commands.
    void OnInsertCommand(UINT nID);
    void OnInsertAudio();
    void OnInsertFromLibrary();
    void OnInsertJavaScript();
    void OnDeleteImage();
    void OnDeleteTextWindow();
    void OnUndoAll();
    void OnClearPage();
    void OnNewPage();
    void OnGridSize();
    void OnSpellCheckPage();
    void OnSpellCheckBook();
    void OnSpellCheckCourse();
    // Spell checks every page of the current book from its first; 0 when
    // the user stopped.
    int SpellCheckBook();
    // The element kind (record name) an insert command makes; null for the
    // commands that make none.
    static const char* InsertedKind(UINT nID);
    // Where a new text box of that size stands: the usual place, or one grid
    // step down and to the right of each text box already standing there,
    // kept on the page.
    CPoint NewTextBoxPlace(CSize size) const;
    // The placement of a new element (CPageHost): the hatched rectangle
    // follows the mouse; FALSE when the author cancelled.
    BOOL TrackPlacement(CSize size, CRect& rcOut) override;
    CWnd* GetViewWindow() const override { return const_cast<CMentoraView*>(this); }
    void BeginShowingElements() override { BeginShowingChildren(); }
    void EndShowingElements() override { EndShowingChildren(); }
    int GetStackRank(const CPageElement& element) const override;
    BOOL HasElementBeneath(const CWnd* pAbove, POINT ptScreen) const override;
    // The media file of a new image or video (CPageHost): the media file
    // chooser with the kind's pictures or clips and their options.
    BOOL ChooseMediaFile(int nKind, MediaChooserOptions& options, CString& strPath) override;
    // Copies a disk file into the course as the named sub-file, with the
    // copy-progress dialog (CPageHost).
    int CopyIntoStore(const CString& strDiskPath, const CString& strSubFileName) override;
    void RunSlideComposer() override;
    BOOL RefusePictureTooLarge(const CString& strPath, const CString& strName) override;
    BOOL IsTextPictureTooLarge(int cx, int cy, unsigned long long nHeldBytes) override;
    void TellTextPicturesLeftOut(const CString& strFrom) override;

    // Tests run by the view (MentoraViewTest.cpp).
    int ConfirmLeaveTest() override;
    void FinishTest(int bQuiet) override;
    int BeginTest(const CString& strTitle, CStringArray& userFields, BOOL bRestrictUsers);
    // Closing the program: asks as ConfirmLeaveTest does while the test's
    // questions are still being answered (or reviewed), not once its end
    // has been told; then ends the test where it stands, its results kept
    // once, with no page change and nothing shown.
    int ConfirmLeaveTestForClosing();
    void EndTestForClosing();
    // The certificate (score) page of a finished test is shown, and the
    // test's end waits for the reader to leave it.
    BOOL IsOnTestEndPage() const;
    // Books of a test (never listed in the course) that a test left
    // behind go: outside a test the course holds its own books only.
    void RemoveTestBooks();
    // The course's settings for keeping and sending a test's results.
    TrackingSettings TrackingOfCourse() const;
    // What the question windows ask of the view.
    QuestionServices MakeQuestionServices();
    CNavObjBase* GetTestBook() const { return m_pTestBook; }
    // The test being finished, the certificate and the review.
    CNavObjBase* m_pTestBook = nullptr;
    BOOL m_bCertificateEnabled = FALSE;
    BOOL m_bCertificateChecked = FALSE;
    BOOL m_bOnCertificatePage = FALSE;
    BOOL m_bShowScoreDialog = FALSE;
    BOOL m_bAllowReview = FALSE;
    BOOL m_bResultsSaved = FALSE;
    // FinishTest runs (it moves through the pages itself).
    int m_nEndingTest = 0;
    QuestionServicesInstaller m_QuestionServices{MakeQuestionServices()};

    // Course tools (MentoraViewTools.cpp).
    // A new page at the end of the current book, made the current page
    // without loading it; its page file name, empty when none could be made.
    CString CreateNewPage();
    // Stores in the course the media files that the current page names,
    // looked up beside the interchange file at strSourcePath (bRelative 1:
    // in its folder; 0: in the folder named like it without its extension)
    // and then in the "COMMON" folder there, each under a name of its own
    // when the course holds another file of its name; the page names them
    // as the course holds them. What is found nowhere is left out of the
    // page and kept for the one message at the end of the import; what the
    // course could not take is in the result's notCopied.
    TemplateMediaResult ImportPageMedia(const CString& strSourcePath, int bRelative);
    // What the interchange reader asks of the course it adds pages to.
    BOOL CreateNewPage(CString& strPageFile) override;
    BOOL NewPageIdentity(int& nBookId, CGuidValue& pageGuid) const override;
    BOOL PageBuilt(const CString& strSourcePath) override;
    void PageNotStored(int nPage, const CString& strPageName) override;
    void PageLeftOut(int nPage, const CString& strPageName) override;
    void ImportBegins() override;
    void ImportFailed() override;
    void ImportEnds() override;
    // Table of Contents (32899): the dialog in edit mode, then the chosen
    // page. The shown page is saved and let go first, so that the dialog's
    // edits never meet a page object of a page they moved or deleted.
    void OnEditToc();
    // The page chosen in the dialog in selection mode; 1 on OK.
    int OnViewToc(int& nBookId, CGuidValue& pageGuid, CString& strBookName);
    // Configure Tests (33050): the Test Selection dialog on the course.
    void OnConfigureTests();
    // Build Index (32937) and Find (32938).
    void OnBuildIndex();
    void OnFindIndex();
    // Bookmarks (33048).
    void OnBookmarks();
    // The bookmark file of the open course: beside it, else in the user's
    // own data folder when the course's folder takes no new file.
    CString GetBookmarkPath() const;
    // Where the bookmarks of a course kept out of its folder go: a file of
    // the user's own data folder.
    static CString PrivateBookmarkPath(const CString& strCoursePath);
    // Insert Course (34040): asks for a course file and merges its books.
    void OnInsertCourse();
    // Merges the books, pages and media of the course file into the open
    // course; FALSE when nothing was merged.
    BOOL InsertCourse(const CString& strPath);
    // Print Page (34041): the page as the view draws it, scaled into the
    // printable area between half-inch margins. Without a device context the
    // print dialog gives one; bStartDoc/bEndDoc start and end the job.
    void PrintPage(CDC* pDC, int bStartDoc, int bEndDoc);
    void OnPrintPage();
    void OnPrintKey();
    void OnPrintNotImplemented();
    // Save Page as HTML (34044, Writer mode): the shown page as an HTML file
    // in a folder the author chooses, then the offer to view it.
    void OnSavePageHtml();

    // Media cache.
    int GetCachedMediaPath(const CString& strMediaName, CString& strPath) override;
    void OpenMediaCache();
    // Opens (or creates) the cache's index in the folder; a folder that
    // cannot hold it is removed again.
    BOOL OpenCacheIn(const CString& strFolder);
    void CloseMediaCache();
    // The folder the cache of the open course belongs in.
    CString GetMediaCacheFolder() const;
    static CString FallbackCacheFolder(const CString& strFolder);
    // The user's cache folder of the program.
    static CString UserCacheFolder();

    // The text the mouse position pane shows for a point.
    static CString FormatMousePosition(CPoint point);

    // State the shell's other parts and the tests read.
    CNavObjArray& GetCourse() { return m_Course; }
    CNavObjBase* GetCurrentBook() const { return m_pCurrentBook; }
    void SetCurrentBook(CNavObjBase* pBook);
    CCourseSettings& GetCourseSettings() { return m_CourseSettings; }
    CPageStack& GetPageStack() { return m_PageStack; }
    const PendingJump& GetPendingJump() const { return m_Jump; }
    CPmtStore* GetPageStore() const { return m_pStore; }
    BOOL IsPageShown() const { return m_bPageShown; }
    // Whether the first page is still to come from its timer.
    BOOL IsFirstPageDue() const { return m_nFirstPageTimer != 0; }
    CPage* GetCurrentPage() const { return m_pCurrentPage.get(); }
    int GetShownPageIndex() const { return m_bPageShown ? m_nShownPage : -1; }
    BOOL IsMediaCacheOpen() const { return m_bCacheOpen; }
    CMultimediaCache& GetMediaCache() { return m_MediaCache; }
    CHelpBar& GetHelpBar() { return m_HelpBar; }
    int m_nTestLevel = 0;
    // When the books were read and the first page shown (start-up figures).
    std::chrono::steady_clock::time_point m_tBooksRead;
    std::chrono::steady_clock::time_point m_tFirstPage;

protected:
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnDestroy() override;
    void OnClose() override;
    void OnSize(UINT nType, int cx, int cy) override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnPaint() override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    // Writer mode: a press beside every element lets go of the selected
    // pictures.
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnDropFiles(HDROP hDropInfo) override;
    BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct) override;
    void OnContextMenu(CWnd* pWnd, CPoint pos) override;

private:
    void DrawEmptyStartHint(CDC& dc);
    // The command maps of the view's sections, one source file each.
    void MapNavigationCommands();
    void MapCommandTable();
    void MapEditCommands();
    void MapToolCommands();
    void MapAuthoringCommands();
    // The update handlers of the enable rules.
    void OnUpdateAlways(CCmdUI* pCmdUI);
    void OnUpdateDisabled(CCmdUI* pCmdUI);
    void OnUpdatePage(CCmdUI* pCmdUI);
    void OnUpdateWriter(CCmdUI* pCmdUI);
    void OnUpdateWriterOnly(CCmdUI* pCmdUI);
    void OnUpdateEditor(CCmdUI* pCmdUI);
    void OnUpdateWriterEditor(CCmdUI* pCmdUI);
    void OnUpdateBook(CCmdUI* pCmdUI);
    void OnUpdateReaderMode(CCmdUI* pCmdUI);
    BOOL CanSwitchMode() const;
    void OnUpdateShowToolTips(CCmdUI* pCmdUI);
    void OnUpdateSlowMotion(CCmdUI* pCmdUI);
    void OnUpdateDebugRegistry(CCmdUI* pCmdUI);
    void OnUpdateViewTechOptions(CCmdUI* pCmdUI);
    void OnUpdateViewGrid(CCmdUI* pCmdUI);
    void OnUpdateSnapToGrid(CCmdUI* pCmdUI);
    void OnUpdateViewTransitions(CCmdUI* pCmdUI);
    void OnUpdateInsert(CCmdUI* pCmdUI);
    void OnUpdateInsertVideo(CCmdUI* pCmdUI);
    void OnUpdateTextCommand(CCmdUI* pCmdUI);
    void OnTextCommand(UINT nID);
    void OnInsertHypertext();
    CTextCommandTarget* ActiveTextTarget();
    void ReloadShownPage();

    void ResetCourseState();
    // Marks a stretch of building or letting go of the shown page; when the
    // outermost one ends, the commands that waited are posted again.
    class PageWork {
    public:
        explicit PageWork(CMentoraView& view);
        ~PageWork();
        PageWork(const PageWork&) = delete;
        PageWork& operator=(const PageWork&) = delete;

    private:
        CMentoraView& m_view;
    };
    void StopFirstPageTimer();
    void PostWaitingCommands();
    // Reads the course out of the store again after the mode changed,
    // asking no password, and comes back to the page shown before.
    void ReloadCourse();
    // The course's passwords as it opens; FALSE when the course was closed.
    BOOL CheckPasswords();
    BOOL AskWriterPassword();
    // Writer mode over: the bars, the menus and dropped files follow.
    void ShowMode();
    // A course made by File New gets its first page.
    void MakeFirstPage();
    void ReadBooks();
    // ReadBooks without the choice of the book the course opens on.
    void ReadBookFiles();
    BOOL AskReaderPassword();
    int CurrentScope() const;
    void DoReturn();
    void ReturnThroughPageStack();

    // Held for the frame; the view makes no window for it.
    CHelpBar m_HelpBar;
    CPageElement* m_pActiveEditor = nullptr;
    int m_nDefaultScope = 0;
    CNavObjArray m_Course;
    CNavObjBase* m_pCurrentBook = nullptr;
    // Where the course stood when the last import into it began.
    struct ImportStart {
        CNavObjBase* pBook = nullptr;
        int nPages = 0;
        int nShown = -1;
        BOOL bModified = FALSE;
        // The media the import's pages named and did not bring.
        TemplateMediaResult leftOut;
        // The media the import wrote into the course, and those of them
        // that came with the page made last.
        std::vector<CString> brought;
        std::vector<CString> pageMedia;
        // The pages of the file that are not in the course (a page that
        // could not be written whole and those after it), one a line, and
        // the error of the write that failed.
        CString strNotBroughtIn;
        LONG lWriteError = 0;
        // The plain messages of the import's steps, told as one at its end.
        std::unique_ptr<CHeldMessages> held;
    } m_ImportStart;
    // Takes the page the import made last out of the book and the course,
    // with the media it brought.
    void TakeOutImportedPage();
    // Shows, after an import that left pages out, the last page it brought
    // in whole, else the page shown before it.
    void ShowPageAfterImport();
    CCourseSettings m_CourseSettings;
    CMultimediaCache m_MediaCache;
    BOOL m_bCacheOpen = FALSE;
    std::unique_ptr<CPage> m_pCurrentPage;
    BOOL m_bPageShown = FALSE;
    int m_nShownPage = -1;
    CPmtStore* m_pStore = nullptr;
    CPageStack m_PageStack;
    UINT_PTR m_nFirstPageTimer = 0;
    int m_nPageWork = 0;
    // Commands that came while a page was built or let go, in order: to the
    // frame (bToFrame) or to the view's own window, as they came.
    struct WaitingCommand {
        BOOL bToFrame;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<WaitingCommand> m_WaitingCommands;
    PendingJump m_Jump;
    int m_nPaintDepth = 0;
    std::unique_ptr<CBitmap> m_pHeldPicture;
    int m_nTitleHeld = 0;
    // Word indexes built for a course that is only read, by index name.
    std::map<CString, std::vector<BYTE>> m_ReaderIndexes;
    // While the course is read again after a change of mode: no password is
    // asked, and the first page is the one shown before.
    BOOL m_bReloading = FALSE;
    int m_nResumeBookId = -1;
    int m_nResumePage = -1;
};
