// CPageHost: what a page asks of the view that shows it and of the view's
// document. The shell's view implements it; a page made without a host (to
// count questions or collect media names) asks nothing. Every operation has
// the answer of "no window" as its default, so a test host overrides only
// what it watches.
#pragma once

#include "foundation/GuidValue.h"
#include "platform/core/Modal.h"
#include "platform/core/Rect.h"
#include "platform/core/String.h"
#include "platform/core/Types.h"

class CPmtStore;
class CPageElement;
class CWnd;
class CPageTransition;

// The media chooser's options, preset by the page and read back.
struct MediaChooserOptions {
    BOOL bMaintainAspectRatio = FALSE;
    BOOL bStretchToFit = FALSE;
    BOOL bAutoDisplay = FALSE;
    BOOL bCenter = FALSE;
    BOOL bLineArt = FALSE;
    BOOL bTile = FALSE;
    BOOL bPlayContinuously = FALSE;
    BOOL bRunExternally = FALSE;
    BOOL bAllowClear = FALSE; // the chooser offers Clear
    BOOL bFilmsOnly = FALSE;  // a film chooser lists films, not sound clips
    BOOL bCleared = FALSE;    // after: the author pressed Clear
};

// Media chooser kinds.
constexpr int MEDIA_CHOOSER_AUDIO = 1;
constexpr int MEDIA_CHOOSER_IMAGES = 2;
constexpr int MEDIA_CHOOSER_VIDEO = 4;
constexpr int MEDIA_CHOOSER_PICTURES_AND_VIDEO = 6;
constexpr int MEDIA_CHOOSER_APPLICATIONS = 8;
constexpr int MEDIA_CHOOSER_DOCUMENTS = 16;

class CPageHost {
public:
    virtual ~CPageHost() = default;

    // ---- the view's window ----
    virtual BOOL HasWindow() const { return FALSE; }
    // The window elements are created in as children (parent and owner);
    // opaque to the model, null without a window.
    virtual CWnd* GetViewWindow() const { return nullptr; }
    // An element's place in the stacking order of the view's children,
    // counted from the bottom; -1 when it has no window there.
    virtual int GetStackRank(const CPageElement& element) const { return -1; }
    // Whether an element of the shown page stands visible at the point
    // (screen coordinates) beneath the window of another one.
    virtual BOOL HasElementBeneath(const CWnd* pAbove, POINT ptScreen) const { return FALSE; }
    virtual void LockWindowUpdate() {}
    virtual void UnlockWindowUpdate() {}
    // Element windows shown between these calls reach the screen together
    // when the second comes (the calls nest).
    virtual void BeginShowingElements() {}
    virtual void EndShowingElements() {}
    virtual CRect GetClientRect() const { return CRect(); }
    virtual void Invalidate(BOOL bErase) {}
    // Fills the client rectangle with a colour (the page's erase step).
    virtual void FillClient(COLORREF crColour) {}
    // A memory picture of the client size filled with the colour, brought
    // onto the view through the transition (a plain copy when its play count
    // is 0 and it is not forced); the host lowers the play count.
    virtual void RunTransition(CPageTransition& transition, COLORREF crFill, BOOL bForce) {}
    // WM_PALETTECHANGED to every child of the view, from the window given.
    virtual void BroadcastPaletteChanged(void* hWndFrom) {}
    // Entries of the display's palette measured at start-up (256 or 0).
    virtual int GetDisplayPaletteSize() const { return 0; }

    // ---- the view's course settings and mode ----
    virtual COLORREF GetDefaultPageColour() const { return 0; } // variable 20030
    virtual BOOL GetCompressedPages() const { return FALSE; }   // variable 20031
    virtual BOOL IsReaderMode() const { return FALSE; }
    // Milliseconds to wait before each record while slow motion is on; 0 off.
    virtual int GetSlowMotionDelay() const { return 0; }

    // ---- the document ----
    virtual CPmtStore* GetDocumentStore() const { return nullptr; }
    // Empty while the course has never been saved.
    virtual CString GetDocumentPathName() const { return CString(); }
    // Greater than 0 when the course store can take that many more bytes.
    virtual int HasRoomFor(int nBytes) { return 1; }

    // ---- the view's commands ----
    virtual BOOL RequestJump(int nKind, const CGuidValue& pageGuid, const CString& strName, int nBookId, int nScope)
    {
        return FALSE;
    }
    virtual void PostJumpCommand() {}
    virtual void OnSavePage() {}
    // An element of the shown page was changed by the author (text typed or
    // formatted, moved, resized, edited): the course is modified.
    virtual void ElementChanged() {}

    // ---- what function actions ask of the view ----
    // Posts a command to the view, or to the main window; FALSE when there
    // is no window to take it.
    virtual BOOL PostViewCommand(UINT nCommandId) { return FALSE; }
    virtual BOOL PostMainWindowCommand(UINT nCommandId) { return FALSE; }
    // The number of tests running (0 none).
    virtual int GetTestLevel() const { return 0; }
    // Asks to leave a running test; 1 when the caller may go on.
    virtual int ConfirmLeaveTest() { return 1; }
    virtual void FinishTest(int bQuiet) {}
    // A disk copy of a course media file; 0 when there is none.
    virtual int GetCachedMediaPath(const CString& strMediaName, CString& strPath) { return 0; }
    // Selects the answer of the named question on the shown page.
    virtual BOOL SelectQuestionAnswer(const CString& strQuestion, const CString& strAnswer) { return FALSE; }
    // The display name of a page of a book; empty when either is missing.
    virtual CString GetPageDisplayName(int nBookId, const CGuidValue& pageGuid) const { return CString(); }
    // Whether the course holds the page (a host without a course says so of
    // every page).
    virtual BOOL HasPage(int nBookId, const CGuidValue& pageGuid) const { return TRUE; }
    // The table of contents chooses a page; TRUE with its book and name.
    virtual BOOL ChoosePage(int& nBookId, CGuidValue& pageGuid, CString& strBookName) { return FALSE; }

    // ---- modal steps of the interactive inserts ----
    // The media chooser; TRUE with a path on OK.
    virtual BOOL ChooseMediaFile(int nKind, MediaChooserOptions& options, CString& strPath) { return FALSE; }
    // The hatched placement rectangle of that size; TRUE with the rectangle
    // (client coordinates) on a left click.
    virtual BOOL TrackPlacement(CSize size, CRect& rcOut) { return FALSE; }
    // Copies a disk file into the course store, as the named sub-file, with
    // the copy-with-progress dialog; the dialog's result (IDOK when copied).
    virtual int CopyIntoStore(const CString& strDiskPath, const CString& strSubFileName) { return IDCANCEL; }
    // The "Compose Slide Show" dialog.
    virtual void RunSlideComposer() {}
    // Whether a picture the author chose (a disk file, or a member of the
    // course) is too large to show on the shown page beside its pictures,
    // or cannot be shown at all (damaged, empty, of no kind the program
    // shows); one that is is told at once, named strName, and nothing of
    // it is to come into the course or onto the page.
    virtual BOOL RefusePictureTooLarge(const CString& strPath, const CString& strName) { return FALSE; }
    // The same for a picture of cx by cy pixels that would come into a text
    // box of the shown page, held there whole at 32 bits a pixel (a picture
    // of a pasted text or of an imported RTF file) beside the nHeldBytes its
    // pictures take already; nothing is told.
    virtual BOOL IsTextPictureTooLarge(int cx, int cy, unsigned long long nHeldBytes) { return FALSE; }
    // Tells the author once that pictures brought into a text box were too
    // large and left out; strFrom names where they came from (a file), or
    // is empty for a paste or a drop.
    virtual void TellTextPicturesLeftOut(const CString& strFrom) {}
};
