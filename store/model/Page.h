// CPage: one page of a book in memory. It knows where its page file lives,
// which book it belongs to, its own record "PAGEDATA", and owns every element
// that stands on it, kept in fixed-capacity slot tables, one per kind. It
// makes its elements through the element factory and asks the view that
// shows it through CPageHost, so it needs neither element nor window code.
//
// Page files are outside input: every walk checks each record against the
// end of the page, a compressed page against its stated lengths and a sane
// size, and a record the page cannot show (unknown kind, full slot table) is
// kept as read and written back in its place. A page read only in part is
// never written back over its file.
#pragma once

#include "foundation/GuidValue.h"
#include "platform/core/Rect.h"
#include "platform/core/String.h"
#include "platform/core/Types.h"
#include "store/AppFile.h"
#include "store/DataChunk.h"
#include "store/MediaMember.h"
#include "store/model/NavObjBase.h"
#include "store/model/ElementFactory.h"
#include "store/model/ModelServices.h"
#include "store/model/PageElement.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class CFile;
class CKeptRecord;
class CPageBufferHolder;
class CPageHost;
class CPageTransition;
class CPmtStore;
class CMemFile;
class CStringArray;
struct MediaChooserOptions;

// Slot table capacities.
constexpr int PAGE_MAX_QUESTIONS = 25;
constexpr int PAGE_MAX_IMAGES = 25;
constexpr int PAGE_MAX_VIDEOS = 25;
constexpr int PAGE_MAX_AUDIO_CLIPS = 25;
constexpr int PAGE_MAX_BUTTONS = 50;
constexpr int PAGE_MAX_EDITORS = 20;

// Variables of the page's own record "PAGEDATA" (type id 200).
constexpr int PAGE_RECORD_TYPE_ID = 200;
constexpr int PAGE_HARD_ID = 7;
constexpr int DC_PG_BACKGROUND_MODE = 201;
constexpr int DC_PG_BACKGROUND_COLOUR = 202;
constexpr int DC_PG_NAME = 203;
constexpr int DC_PG_BOOK_ID = 206;
constexpr int DC_PG_GUID = 207; // 207 to 210
constexpr int DC_TEMPLATE_NAME = 5;
constexpr int DC_TEMPLATE_THUMBNAIL = 6;

// Record variables the loader reads.
constexpr int DC_APP_MEDIA = 25;
constexpr int DC_FB_FACE_IMAGE = 26;
constexpr int DC_FB_ROLLOVER_IMAGE = 27;
constexpr int DC_IMAGE_HOTSPOTS = 10100;
constexpr int DC_EDITOR_TRANSPARENT = 15005;
constexpr int DC_QUEST_ID = 13002;
constexpr int DC_QUEST_CATEGORY = 13006;
constexpr int DC_QUEST_NAME = 13008;
constexpr int DC_QUEST_EDITION = 13019;
constexpr int DC_QUEST_GUID = 13022; // 13022 to 13025

// The largest plain form a page file may inflate to. Pages hold records;
// their media live in sub-files of their own, so a page this size is damage.
constexpr int PAGE_MAX_PLAIN_LENGTH = 64 * 1024 * 1024;

class CPage {
public:
    CPage(CPageHost* pView, CNavObjBase* pBook, const CGuidValue& guid, CString strFileName, CPmtStore* pStore,
          int nBookId);
    virtual ~CPage();
    CPage(const CPage&) = delete;
    CPage& operator=(const CPage&) = delete;

    void InitPageData(CPageHost* pView, const CString& strFileName);
    void DestroyAllElements();
    CPageElement* GetFirstEditor() const;
    void SetPageName(const CString& strName) { m_strPageName = strName; }
    const CString& GetPageName() const { return m_strPageName; }
    void SetBookEntryTag();
    void UpdatePageDataChunk(int nDirection);

    // ---- loading ----
    // The plain form of the page file, followed by 32 zero bytes; FALSE (the
    // holder empty) after the message when the file cannot be read.
    BOOL LoadPageFileToBuffer(CPageBufferHolder& buffer);
    void LoadPage();
    // A problem an element or record of the page meets (a limit passed, a
    // picture refused): while the page loads, each text is shown once, all
    // in one message when the page is loaded; otherwise at once.
    void ReportProblem(const CString& strText);
    // The later walks of LoadPage; each reads the file itself when pBuffer is
    // null.
    void LoadEditorsOnly(const CPageBufferHolder* pBuffer);
    void LoadQuestions(const CPageBufferHolder* pBuffer);
    // The number of question records; each is added to the book's scores.
    int CollectQuestions(const CPageBufferHolder* pBuffer);
    // A new array (the caller deletes it) of the media files the records
    // refer to, in the order met, duplicates kept.
    CStringArray* GetReferencedFiles();
    // What a book asks of its pages (its question count and media list),
    // answered by pages made without windows.
    static ModelServices MakeBookServices();

    // ---- saving, insertion, deletion ----
    // Writes the page file; FALSE (after the message) when it could not.
    // A save forgets the deletions Undo could take back; a write that keeps
    // the page for a crash (bKeepDeleted) keeps them.
    BOOL SavePage(BOOL bKeepDeleted = FALSE);
    // Whether the page as it stands differs from its file (or has none yet).
    BOOL HasUnsavedChanges();
    CPageElement* InsertQuestionHolder(int nKind, BOOL bInteractive);
    CPageElement* InsertMultipleChoiceQuestion(BOOL bInteractive) { return InsertQuestionHolder(0, bInteractive); }
    CPageElement* InsertFillInBlankQuestion(BOOL bInteractive) { return InsertQuestionHolder(1, bInteractive); }
    CPageElement* InsertWebBrowser(BOOL bInteractive) { return InsertQuestionHolder(2, bInteractive); }
    CPageElement* InsertListQuestion(BOOL bInteractive) { return InsertQuestionHolder(3, bInteractive); }
    CPageElement* InsertOrderedQuestion(BOOL bInteractive) { return InsertQuestionHolder(4, bInteractive); }
    CPageElement* InsertTrueFalseQuestion(BOOL bInteractive) { return InsertQuestionHolder(5, bInteractive); }
    CPageElement* InsertMultiMultipleChoiceQuestion(BOOL bInteractive) { return InsertQuestionHolder(6, bInteractive); }
    CPageElement* InsertScoreDisplay(BOOL bInteractive) { return InsertQuestionHolder(7, bInteractive); }
    CPageElement* InsertMatchingQuestion(BOOL bInteractive) { return InsertQuestionHolder(8, bInteractive); }
    CPageElement* InsertStreamingMedia(BOOL bInteractive) { return InsertQuestionHolder(9, bInteractive); }
    CPageElement* InsertImage(BOOL bInteractive, const CString& strFileName, BOOL bAdd, int nChooserKind);
    CPageElement* InsertBackgroundImage(BOOL bInteractive, const CString& strFileName, const CDataChunk* pRecord);
    CPageElement* InsertGradientBackground(BOOL bInteractive);
    CPageElement* InsertVideo(BOOL bInteractive, const CString& strFileName, BOOL bAdd, int nChooserKind);
    CPageElement* InsertFunctionButton(BOOL bInteractive, int nFunctionCode, BOOL bShow);
    CPageElement* InsertEditor(BOOL bInteractive, int x, int y, int nWidth, int nHeight, BOOL bTransparent);
    // pMember (when given) receives the name the file has in the course.
    // pbCopied: TRUE when the file was copied into the course just now (an
    // insertion cancelled afterwards takes that copy out again).
    int HandleMediaTooLarge(const CString& strPath, CString* pMember = nullptr, BOOL* pbCopied = nullptr);
    // The name a media file has in the course store: its file name.
    static CString MediaSubFileName(const CString& strPath);
    void InsertSlideSeries();
    void UpdateEditorCaptions(CPageElement* pSelected);
    // Deletes a text element; with bNote it is kept for RestoreDeleted.
    BOOL DeleteEditor(CPageElement* pEditor, BOOL bNote = TRUE);
    // Takes an element the author inserted off the page again (Undo of the
    // insertion); nothing is kept of it. FALSE when the page has no such
    // element.
    BOOL TakeBackInserted(CPageElement* pElement);
    // The element the author pressed on becomes the one selected element
    // of the page (null: none is).
    void SelectOnly(CPageElement* pElement);
    // Deletes one selected element, or one that asked to be deleted; FALSE
    // when there is none.
    BOOL DeleteSelectedElement();
    // What the deletions since ForgetDeleted took off the page, kept to be
    // put back: each element's record as the page file would hold it, its
    // place in its slot table and among the stacked elements. A load or a
    // save of the page forgets it too.
    BOOL HasDeleted() const { return !m_Deleted.empty(); }
    void ForgetDeleted() { m_Deleted.clear(); }
    // Makes the elements deleted again from their records, as a page file's
    // records are made into elements, in their places, shown and selected;
    // FALSE when none could be made.
    // pMade (when given) receives each deleted element with the one made
    // again for it.
    BOOL RestoreDeleted(std::vector<std::pair<const CPageElement*, CPageElement*>>* pMade = nullptr);
    // The elements the deletions since ForgetDeleted took off the page (no
    // longer there: only to be compared with).
    std::vector<const CPageElement*> GetDeletedElements() const;

    // ---- display ----
    void EraseBackground();
    BOOL HasBackgroundWindow() const { return m_pBackgroundImage || m_pGradient; }
    void OnSize();
    // Shows or hides the pictures, films and backgrounds, then runs the
    // page's transition.
    void ShowElements(int nShowCommand);
    // Only the showing or hiding, without the transition; the films too
    // unless bFilms is FALSE.
    void ShowElementWindows(int nShowCommand, BOOL bFilms);
    void ShowFilmWindows(int nShowCommand);
    int RunPageTransition();
    int WipeViewForLoad();
    void AssignPaletteRoles();
    void SelectElementPalettes();
    void RealizePalettes();
    void BroadcastPaletteChanged(void* hWndFrom);
    void ArrangeZOrder();
    void InvalidateView();
    void OnContextMenu() {}

    // ---- media drops and text ----
    // Inserts the file as the element its extension asks for, at (x, y);
    // with bPlace the author then places it as the Insert menu's elements
    // are placed.
    int InsertMediaFile(int x, int y, const CString& strPath, BOOL bPlace = FALSE);
    // Whether InsertMediaFile makes an element of a file of this name.
    static BOOL TakesMediaFile(const CString& strPath);
    // What its own first bytes show damaged in a page file of the store,
    // without loading it (a packed form whose lengths cannot be true, plain
    // records whose first does not fit the file); empty when nothing does.
    static CString FileDamage(CPmtStore* pStore, const CString& strFile);
    // Brings the elements of a page laid out for a larger one (a
    // template's) onto this page: one larger than the page is scaled down
    // to fit it, its aspect kept, and one that passes an edge moves in
    // from it. Returns how many moved.
    int KeepElementsOnPage();
    CString GetIndexText() const;
    // The page block of the text interchange form: the page's own values,
    // then every record of its file in file order. FALSE when the page file
    // cannot be read (the block is then written empty).
    BOOL DumpText(CFile& out, unsigned nIndent, BOOL bRecurse);
    void MarkIndexBookmarks(const CString& strWord);
    // Every question of the page puts its record into its book's score
    // list, the page staying as it is (a test's end counts them while the
    // page is still shown behind its prompts).
    void HandInAnswers();
    int SpellCheck();
    void SelectAnswer(const CString& strQuestionId, const CString& strAnswer);

    // ---- state ----
    int GetCount(PageSlotTable table) const;
    CPageElement* GetSlot(PageSlotTable table, int nSlot) const;
    CPageElement* GetBackgroundImage() const { return m_pBackgroundImage; }
    CPageElement* GetGradient() const { return m_pGradient; }
    CPageTransition& GetTransition() { return *m_pTransition; }
    CDataChunk& GetPageData() { return m_PageData; }
    CPageHost* GetHost() const { return m_pView; }
    CPmtStore* GetStore() const { return m_pStore; }
    CNavObjBase* GetBook() const { return m_pBook; }
    const CString& GetFileName() const { return m_strFileName; }
    int GetBookId() const { return m_nBookId; }
    int GetHardId() const { return m_nHardId; }
    const CGuidValue& GetGuid() const { return m_Guid; }
    int GetBackgroundMode() const { return m_nBackgroundMode; }
    void SetBackgroundMode(int nMode) { m_nBackgroundMode = nMode ? 1 : 0; }
    COLORREF GetBackgroundColour() const { return m_crBackground; }
    void SetBackgroundColour(COLORREF cr) { m_crBackground = cr; }
    // The records kept as read, in the order they are written back.
    std::vector<const CKeptRecord*> GetKeptRecords() const;
    // TRUE when the page was read only in part and SavePage refuses.
    BOOL IsSaveRefused() const { return m_bSaveRefused || m_bPartlyLoaded; }

private:
    struct SlotTable {
        CPageElement** pSlots;
        int* pnCount;
        int nCapacity;
    };
    // A kept record and the record it followed when read (null: the start).
    struct KeptEntry {
        std::unique_ptr<CKeptRecord> pRecord;
        const void* pAfter;
    };
    // One record met by a walk, in file order.
    struct Met {
        int nOffset;
        int nTotal;
        const void* pObject;
    };
    using RecordHandler = std::function<void(CDataChunk& record, const BYTE* pBytes, int nOffset, int nTotal)>;

    SlotTable TableFor(PageSlotTable table) const;
    BOOL TableFull(PageSlotTable table) const;
    void AddToTable(PageSlotTable table, CPageElement* pElement);
    void RemoveFromTable(PageSlotTable table, int nSlot);
    void DeleteElement(CPageElement* pElement);
    // Keeps what RestoreDeleted needs of an element about to be deleted
    // (nSlot: its slot, or -1 for a background).
    void NoteDeleted(CPageElement* pElement, PageSlotTable table, int nSlot);
    // Makes the element a record stands for, as a page file's record is
    // made into one; null when its kind is not registered or has no room.
    CPageElement* MakeFromRecord(CDataChunk& record);
    PageElementContext MakeContext(const CRect& rc) const;
    // Makes an element and keeps the background windows below it.
    CPageElement* Make(const char* pszName, PageElementContext& context);
    // Puts the background image and the gradient window at the bottom of
    // the view's children.
    void LowerBackgrounds();
    // Moves the element to where the author placed it, at the size it
    // takes on this page (GetPlacedSize); null when the author cancelled
    // the placement.
    CPageElement* Place(CPageElement* pElement);
    // The size the element takes on this page, and the rectangle of that
    // size at the point, moved in from an edge of the page it would pass.
    CSize PlacedSize(const CPageElement* pElement) const;
    CRect PlacedRect(const CPageElement* pElement, CPoint at) const;

    // Takes an element out of its slot table again and deletes it.
    void Withdraw(PageSlotTable table, CPageElement* pElement);
    // Takes out of the course the medium copied in for an insertion that
    // was then cancelled.
    void ForgetCopiedMedium(const CString& strMember);
    // Places an element just inserted; withdraws it when the author
    // cancelled the placement.
    BOOL PlaceInserted(PageSlotTable table, CPageElement* pElement);
    void ShowStop(const CString& strText) const;

    // The shared walk; returns the offset where it ended.
    int WalkRecords(const CPageBufferHolder& buffer, BOOL bSlowMotion, const RecordHandler& handle);
    // Shows the text, or keeps it for the end of the load while the page
    // loads (ReportProblem): no message box, whose loop runs timers and
    // posted messages, comes while the page is half made.
    void Tell(const CString& strText);
    // How the author knows the page: 'page "Welcome" of book "Introduction"'
    // where its book lists it, else 'page file NAME'; with a capital first
    // letter for the start of a sentence.
    CString Called(bool bCapital = false) const;
    // Makes the damaged entries of a record a walk read walkable again (told
    // once for the course); TRUE when some of its bytes could not be read.
    BOOL MendRecord(CDataChunk& record, int nOffset);
    // Writes what the page holds for pObject (the page's record or an
    // element) through write, or, for a record read with bytes that could
    // not be read, that record as it was read while what write gives is
    // still what it gave after loading.
    void WriteKeepingUnread(CFile& file, const void* pObject, const std::function<void(CFile&)>& write);
    // Ends a load: shows what it kept to tell, as the last thing it does.
    void FinishLoadTelling();
    void Keep(const BYTE* pBytes, int nTotal, int nOffset);
    void Remember(int nOffset, int nTotal, const void* pObject);
    void KeepReplacedBackground(const CPageBufferHolder& buffer, const CPageElement* pOld);
    int LoadFirstWalk(const CPageBufferHolder& buffer);
    void FinishKeeping(const CPageBufferHolder& buffer, int nEnd);
    void WriteKeptAfter(CFile& file, const void* pAfter, std::vector<bool>& written);
    // Every record of the page, as the page file holds them uncompressed;
    // FALSE when one could not be made.
    BOOL MakePageRecords(CMemFile& records);
    void WriteElement(CFile& file, CPageElement* pElement, std::vector<bool>& written);
    // Every element in the order its records are written: as the elements
    // stack on the view from the bottom up, so that a page read again stacks
    // as it did; by kind where the page has no view to ask.
    std::vector<CPageElement*> ElementsInWritingOrder() const;
    // After a load: the element windows stack in the order of their records.
    void StackAsRecorded();
    BOOL WritePageFile(const BYTE* pBytes, int nLength);

    std::unique_ptr<CPageTransition> m_pTransition;
    CAppFile m_File;
    CPageHost* m_pView = nullptr;
    CPmtStore* m_pStore = nullptr;
    CNavObjBase* m_pBook = nullptr;
    CString m_strFileName;
    CString m_strPageName;
    int m_nBookId = -1;
    int m_nHardId = 0;
    CGuidValue m_Guid;
    int m_nBackgroundMode = 0;
    COLORREF m_crBackground = 0;
    CDataChunk m_PageData;
    BOOL m_bPageDataStoredModified = FALSE;
    CPageElement* m_pBackgroundImage = nullptr;
    CPageElement* m_pSecondBackground = nullptr;
    CPageElement* m_pGradient = nullptr;
    int m_nQuestions = 0;
    CPageElement* m_pQuestions[PAGE_MAX_QUESTIONS] = {};
    int m_nImages = 0;
    CPageElement* m_pImages[PAGE_MAX_IMAGES] = {};
    int m_nVideos = 0;
    CPageElement* m_pVideos[PAGE_MAX_VIDEOS] = {};
    int m_nAudioClips = 0;
    CPageElement* m_pAudioClips[PAGE_MAX_AUDIO_CLIPS] = {};
    int m_nButtons = 0;
    CPageElement* m_pButtons[PAGE_MAX_BUTTONS] = {};
    int m_nEditors = 0;
    CPageElement* m_pEditors[PAGE_MAX_EDITORS] = {};

    struct DeletedElement {
        std::vector<BYTE> record;
        PageSlotTable table = PageSlotTable::Kept;
        int nSlot = -1;
        const CPageElement* pOld = nullptr;
        // The elements stacked above it, and the kept records that followed it.
        std::vector<const CPageElement*> above;
        std::vector<size_t> kept;
    };
    std::vector<DeletedElement> m_Deleted;

    // What a load could not show, kept to be written back.
    std::vector<KeptEntry> m_Kept;
    std::unique_ptr<CKeptRecord> m_pRest;
    std::vector<Met> m_Met;
    BOOL m_bLoading = FALSE;
    // What ReportProblem was told while the page loaded, each text once.
    std::vector<CString> m_LoadProblems;
    BOOL m_bDamageReported = FALSE;
    // A record with damaged entries, kept to be shown when the load ends;
    // and, for a page without a store, whether such damage was told.
    std::unique_ptr<CDataChunk> m_pDamagedToShow;
    BOOL m_bEntryDamageTold = FALSE;
    // A record some of whose bytes could not be read: its element (or the
    // page) shows what could, and the record is written back as it was read
    // (bytes) until the author changes what it stands for, that is until
    // the element writes something else than it wrote after loading
    // (asLoaded, taken the first time the page's records are made).
    struct UnreadRecord {
        int nOffset = 0;
        std::vector<BYTE> bytes;
        const void* pObject = nullptr;
        std::vector<BYTE> asLoaded;
        BOOL bAsLoadedKnown = FALSE;
    };
    std::vector<UnreadRecord> m_Unread;
    // The page's own record could not be read (its check sum is wrong): it
    // is kept with the rest of the file, and the page writes no record of
    // its own in front of it unless the author changed the page's settings
    // (m_UnreadPageData: the settings the page had when it was loaded).
    BOOL m_bPageDataUnread = FALSE;
    std::vector<BYTE> m_UnreadPageData;
    BOOL m_bSaveRefused = FALSE;
    // Set by a walk run on its own (the index builder's): such a page holds
    // only some of its records and is not saved.
    BOOL m_bPartlyLoaded = FALSE;
    // The records as this program writes the page it loaded or last saved:
    // what "unchanged" means. A course another writer made may order or
    // spell its records otherwise, and reading it is no change.
    std::vector<BYTE> m_Unchanged;
    BOOL m_bUnchangedKnown = FALSE;
    // Made for a reader: nothing of it can have been edited, and nothing of
    // it is written, even once the program is back in Writer mode.
    BOOL m_bLoadedForReading = FALSE;
    void NoteUnchanged(const CMemFile& records);
    void NoteUnchangedAsLoaded();
};
