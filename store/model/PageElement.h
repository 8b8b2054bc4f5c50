// CPageElement: what a page asks of the elements that stand on it. Each
// element kind (image, video, gradient, function button, rich text, question
// holder...) derives from it in its own folder and registers itself with the
// element factory (ElementFactory.h), so the page never includes an element
// header. Every operation has a harmless default, so a kind overrides only
// what it has.
#pragma once

#include "platform/core/Modal.h"
#include "platform/core/Rect.h"
#include "platform/core/String.h"
#include "platform/core/Types.h"
#include "store/DataChunk.h"

class CFile;
class CHtmlExportLinks;
class CWnd;
class CPageHost;
class CPageTransition;

// The page's slot tables (and its single background places) an element
// kind lives in.
enum class PageSlotTable {
    Questions,       // 25 question holders
    Images,          // 25 images
    Videos,          // 25 videos
    AudioClips,      // 25 audio clips (no record; never loaded or saved)
    Buttons,         // 50 function buttons (49 usable)
    Editors,         // 20 rich-text elements (19 usable)
    BackgroundImage, // the one background image ("BKGIMG")
    Gradient,        // the one gradient window ("GRADIENT")
    Kept,            // not shown: a record kept as read (KeptRecord.h)
};

// Stacking positions among the host view's children.
enum class ElementZOrder {
    Top,        // above its siblings
    Bottom,     // below its siblings
    TopMost,    // the topmost position, without moving, sizing or activating
    NotTopMost, // the not-topmost position, likewise
};

// Show commands as the platform numbers them.
constexpr int ELEMENT_SW_HIDE = 0;
constexpr int ELEMENT_SW_SHOW = 5;

// The size scaled down to fit within room, its aspect kept (each side at
// least 1); a size that fits, or an empty room, as it is.
CSize FitWithin(CSize size, CSize room);

// Positions and sizes that come from a file are held to these ranges before
// any arithmetic is done on them: an element's x and y, a hot spot's points
// and a marker's edges to the coordinate range, a width, height or margin to
// the size range. Sums and differences of a few of them, and a width times a
// height, then stay well inside an int, and nothing the program or its
// windows do with a rectangle overflows. A page is at most 1280 x 1024, so a
// course made with the program never comes near these bounds.
constexpr int ELEMENT_COORD_MIN = -32768;
constexpr int ELEMENT_COORD_MAX = 32767;
constexpr int ELEMENT_SIZE_MAX = 32767;
int HeldElementCoordinate(int n);
int HeldElementSize(int n);
// Holds an element record's x, y, width and height (its variables 0 to 3,
// the same four for every element kind) to their ranges. Variables that are
// missing stay missing; values inside the ranges are not touched. Every
// element's record passes through here when it is taken (CPageElement::
// TakeRecord) and when the page makes an element from a file's record.
void HoldElementGeometry(CDataChunk& record);

class CPageElement {
public:
    explicit CPageElement(const char* pszRecordName = "");
    virtual ~CPageElement();
    CPageElement(const CPageElement&) = delete;
    CPageElement& operator=(const CPageElement&) = delete;

    // ---- record ----
    // The element's own record; the page writes it when it saves.
    CDataChunk& GetRecord() { return m_Record; }
    const CDataChunk& GetRecord() const { return m_Record; }
    // Direction 1 moves the element's fields into its record, 0 takes them
    // from it. The flag is the rich-text element's second argument.
    virtual BOOL UpdateDataChunk(int nDirection, int nFlag = 0);
    // Takes a record read from a page file: copies it in, clears its
    // modified flag and loads the element from it. A question holder puts
    // the record into the question it hosts instead.
    virtual BOOL TakeRecord(const CDataChunk& record);
    // Writes the record the element stands for into a page file.
    virtual BOOL WriteRecord(CFile& file);

    // ---- window ----
    virtual BOOL HasWindow() const { return FALSE; }
    // The window that stands for the element among the view's children.
    virtual CWnd* GetElementWindow() const { return nullptr; }
    virtual void Show(int nShowCommand) {}
    virtual BOOL IsVisible() const { return FALSE; }
    virtual CRect GetRect() const { return CRect(); }
    virtual void Move(const CRect& rc, BOOL bRepaint) {}
    // Moves it in the stacking order, and to pAt (client coordinates of the
    // view, size kept) when given.
    virtual void SetZOrder(ElementZOrder order, const CPoint* pAt = nullptr) {}
    virtual void Invalidate(BOOL bErase) {}
    virtual void Enable(BOOL bEnable) {}
    virtual void SetFocus() {}
    virtual void SetWindowText(const CString& strText) {}
    // Rich text: the caption "%u" or "%u - Selected" that the page gives it.
    virtual void SetCaption(const CString& strCaption) {}

    // ---- palette ----
    virtual void SetPaletteBackground(BOOL bBackground) { m_bPaletteBackground = bBackground; }
    virtual BOOL GetPaletteBackground() const { return m_bPaletteBackground; }
    // Selects and realises its palette on the host's DC (image: rebuild and
    // realise by its own setting; video: realise its clip; gradient: build
    // its palette and realise it).
    virtual void SelectPalette(CPageHost& host) {}
    // The two palette messages, sent synchronously with zero parameters.
    virtual void QueryNewPalette() {}
    virtual void PaletteChanged() {}

    // ---- selection, media, editing ----
    virtual BOOL IsSelected() const { return m_bSelected; }
    virtual void SetSelected(BOOL bSelected) { m_bSelected = bSelected; }
    // The author pressed on the element in Writer mode: it becomes the
    // selected one (a picture selects itself on its own first press).
    virtual void SelectByPress() { SetSelected(TRUE); }
    // Releases its picture, readers and timers (image).
    virtual void FreeMedia() {}
    // A question puts its record (seen, tries, points, the last answer)
    // into its book's score list now, as it does when it goes.
    virtual void HandInAnswer() {}
    // Image: sets the file (and loads it with Auto Display); video: opens
    // it; function button: plays it (function 4, the three timing fields -1).
    virtual void SetMediaFile(const CString& strPath) {}
    // The author inserts the file: as SetMediaFile, and a film is opened
    // whole before the call returns, so that its natural size is known.
    // FALSE when the element cannot show the file; the author has been
    // told so (at each insertion, not once for the course).
    virtual BOOL SetInsertedMediaFile(const CString& strPath)
    {
        SetMediaFile(strPath);
        return TRUE;
    }
    // The media file the element shows (empty when none).
    virtual CString GetMediaFileName() const { return CString(); }
    // The placement size: the picture's rectangle, the clip's natural size
    // plus its play bar, the button's own size.
    virtual CSize GetNaturalSize() const { return GetRect().Size(); }
    // The size a command places the element at on a page of the size
    // given: its natural size, scaled down to fit the page when it is
    // larger, its aspect kept. The author may enlarge it afterwards.
    virtual CSize GetPlacedSize(CSize page) const { return FitWithin(GetNaturalSize(), page); }
    // The element's editor: the gradient's "Background Color" dialog, the
    // button's property sheet, the image's Select command. IDOK on OK.
    virtual int Edit() { return IDCANCEL; }
    // Set by Edit when the author asked to delete the element.
    virtual BOOL IsDeleteRequested() const { return FALSE; }
    // Background image and gradient: paints itself onto the host's view,
    // bringing itself in with its transition (the page's for a gradient).
    virtual void DrawBackground(CPageHost& host, CPageTransition* pTransition) {}

    // ---- text ----
    virtual CString GetText() const { return CString(); }
    virtual void MarkIndexBookmarks(const CString& strWord, COLORREF crBack, COLORREF crText) {}
    // 0 when the user stopped the check.
    virtual int SpellCheck() { return 1; }
    // Imports a rich-text (bRtf) or plain-text file into the element; an
    // empty path lets the author choose the file.
    virtual BOOL ImportFile(const CString& strPath, BOOL bRtf) { return FALSE; }

    // ---- question holder ----
    virtual CString GetElementId() const { return CString(); }
    virtual void LinkAnswer(const CString& strAnswer) {}
    virtual BOOL IsElementHidden() const { return FALSE; }
    virtual void InvalidateWithParent(BOOL bErase) { Invalidate(bErase); }
    virtual void ShowChildren(BOOL bShow) {}

    // ---- function button ----
    virtual void SetNavigationKeyText() {}
    virtual void ShowButton(int nShowCommand) { Show(nShowCommand); }

    // ---- HTML export ----
    // The element's part of the page exported as HTML: its markup, placed
    // where it stands on the page, into body, and the script functions that
    // markup calls into script. strName is unique on the page and usable as
    // a JavaScript name. Course text is escaped. links names the files
    // written for the pages that actions go to. TRUE when the element has an
    // HTML form (it may write nothing: a Next button whose page was not
    // written); FALSE for a kind without one.
    virtual BOOL WriteHtml(CFile& body, CFile& script, const CString& strName, const CHtmlExportLinks& links)
    {
        return FALSE;
    }
    // Files the element's markup refers to (a playlist, say), written into
    // the folder of the exported page after the page itself.
    virtual void WriteHtmlFiles(const CString& strFolder) {}
    // What of an element that has an HTML form the exported page cannot
    // carry, in the author's words (a button whose action a browser cannot
    // carry out); empty when nothing.
    virtual CString HtmlLeavesOut() const { return CString(); }

    // A record kept as read, which the page shows nowhere.
    virtual BOOL IsKeptRecord() const { return FALSE; }

protected:
    CDataChunk m_Record;
    // The modified flag the record had in the page file: written back as it
    // was while the record is unchanged, so an untouched element's record
    // stays byte for byte the one read.
    BOOL m_bStoredModified = FALSE;
    BOOL m_bSelected = FALSE;
    BOOL m_bPaletteBackground = FALSE;
};
