// CImage: the window that shows one picture on a page (or in a button face,
// a dialog preview, the zoom dialog). It loads the file with the reader its
// extension names, paints it into a memory bitmap with the display options
// (exact, stretch, in proportion, centred, tiled, margin) and copies that to
// the screen; it carries the picture's hot-spot regions with their actions,
// its markers, its transition and animation settings, and in Writer mode
// the element tracker and the context menu of the image commands.
//
// Its stored form is the record "IMAGE" (a page's background image is the
// same element with its record renamed "BKGIMG").
#pragma once

#include "images/ElementTracker.h"
#include "images/HotspotArray.h"
#include "images/ImageAnimation.h"
#include "images/ImageEffectSettings.h"
#include "images/ImageFilm.h"
#include "images/ImageMarkerArray.h"
#include "images/PictureBudget.h"
#include "images/PictureCache.h"
#include "images/PointArray.h"
#include "text/FunctionAction.h"
#include "platform/core/Rect.h"

#include <cstdint>
#include "platform/core/String.h"
#include "platform/ui/Wnd.h"
#include "store/DataChunk.h"

#include <functional>
#include <memory>

class CDC;
class CDib;
class CGif;
class CJpeg;
class CMetaFileImage;
class CPageHost;
class CPcx;
class CPlt;
class CPmtStore;
class CPng;
class CTiff;

// Record variables of the image element.
// The type id of a picture's record ("IMAGE", and "BKGIMG" for a background).
constexpr int IMAGE_RECORD_TYPE_ID = 10000;
constexpr int IMAGE_VAR_ATTRIBUTE4 = 4;
constexpr int IMAGE_VAR_MARGIN = 10002;
constexpr int IMAGE_VAR_STRETCH_MODE = 10003;
constexpr int IMAGE_VAR_STRETCH_TO_FIT = 10004;
constexpr int IMAGE_VAR_CENTER = 10005;
constexpr int IMAGE_VAR_ASPECT = 10006;
constexpr int IMAGE_VAR_TILE = 10007;
constexpr int IMAGE_VAR_AUTO_DISPLAY = 10008;
constexpr int IMAGE_VAR_AUTO_RESIZE = 10009;
constexpr int IMAGE_VAR_PLAY_CONTINUOUSLY = 10010;
constexpr int IMAGE_VAR_FILE = 25;
constexpr int IMAGE_VAR_HOTSPOTS = 10100;

// Commands of the image element (context menu 185) and its own timers.
constexpr UINT ID_IMAGE_HOTSPOTS = 32797;
constexpr UINT ID_IMAGE_EFFECTS = 32798;
constexpr UINT ID_IMAGE_SELECT = 32799;
constexpr UINT ID_IMAGE_DELETE = 32800;
constexpr UINT ID_IMAGE_MARKERS = 32801;
constexpr UINT ID_IMAGE_AUTORESIZE = 32802;
constexpr UINT ID_IMAGE_TECHSUPPORT = 32915;
constexpr UINT ID_IMAGE_TRANSITION = 33034;
constexpr UINT ID_IMAGE_BLINK = 6000;
constexpr UINT IMAGE_TIMER_GIF = 2;
constexpr UINT IMAGE_TIMER_TICK = 3;
// Posted by a paint that leaves the picture's transition to run outside
// painting.
constexpr UINT WM_IMAGE_BRING_IN = WM_APP + 0x120;

class CImage : public CWnd {
    DECLARE_DYNAMIC(CImage)

public:
    explicit CImage(CWnd* pOwner = nullptr);
    ~CImage() override;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID);
    BOOL UpdateDataChunk(int nDirection);
    BOOL ShowImageWindow(int nCmdShow);
    void MoveImageWindow(int x, int y, int cx, int cy, BOOL bRepaint = TRUE);
    BOOL SetImageWindowPos(const CWnd* pInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    BOOL DestroyImageWindow();
    void FreeImage();
    CString GetFileName() const { return m_strFileName; }
    // The film playing in the element, or null.
    CImageFilm* GetFilm() const { return m_pFilm.get(); }

    // ---- the film (each 0 without one) ----
    // Plays it (over and over with play continuously).
    int PlayVideo();
    int PauseVideo();
    int RewindVideo();
    int ResumeVideo();
    int StepVideoForward();
    int StepVideoBack();
    // Back to its first picture, at rest: pause, rewind, one step on.
    int ResetVideo();
    // Places the film's window in the element: over all of it when
    // stretched (or larger than it), else at its natural size in the
    // middle; an author's selected picture keeps its tracker's frame and
    // handles clear of the film.
    void PlaceFilmDisplay();

    // ---- loading ----
    BOOL SetImageFile(LPCSTR pszPath);
    BOOL LoadDibResource(LPCSTR pszName);
    BOOL ReloadImage();
    BOOL LoadImageFile(LPCSTR pszPath, BOOL bRestart);
    // Whether the last load was refused because the picture would pass the
    // memory budget of its page or of the program (images/PictureBudget.h).
    // A picture past the largest the program builds counts as refused
    // for memory too: it is told as too large, never as damaged; so does one
    // whose header claims more than its file can hold, told as such.
    BOOL WasRefusedForMemory() const { return m_bRefusedForMemory; }
    // Its size and the limit it passed.
    const images::PictureRefusal& Refusal() const { return m_refusal; }
    // What the author is told of a picture refused for memory: its size
    // and the limit it passes, where they are known.
    static CString TooLargeText(const CString& strFile, const images::PictureRefusal& why = {});
    // ... and of one refused as the author puts it on a page.
    static CString NotPlacedText(const CString& strFile, const images::PictureRefusal& why = {});
    // Whether a picture file (on the disk, or a member of the course in
    // pStore) would be refused for memory on the page of pHost's view, as
    // that page stands: decoded and let go again, nothing told, why put in
    // pWhy. A chosen picture is asked this before any of it is written
    // into the course.
    static BOOL IsTooLargeForPage(const CString& strPath, CPmtStore* pStore, CPageHost* pHost,
                                  images::PictureRefusal* pWhy = nullptr);
    // Whether a picture file may go on the page of pHost's view, asked
    // before any of it is written into the course: not when it is too
    // large (why), nor when it cannot be shown at all, being damaged,
    // empty or of no kind the program shows (strText tells which, naming
    // the file). It is decoded whole and let go again; nothing is told.
    // A picture shown in part, its file ending early, may go.
    struct PlacingCheck {
        enum class Result { Fits, TooLarge, Damaged };
        Result result = Result::Fits;
        images::PictureRefusal why;
        CString strText;
        BOOL Fits() const { return result == Result::Fits; }
    };
    static PlacingCheck CheckForPage(const CString& strPath, CPmtStore* pStore, CPageHost* pHost);
    // Whether the name is one of a picture kind the element reads (by its
    // extension).
    static BOOL IsPictureFileName(const CString& strPath);
    // What the author is told of a picture the check keeps off the page
    // (strFile: its name in the course, for one too large).
    static CString NotPlacedText(const CString& strFile, const PlacingCheck& check);
    // What is told of a picture that cannot be shown: the reader's own
    // text, with the file named when it does not name it, or, when the
    // reader said nothing, whether the file is missing, empty or damaged.
    static CString UnshownText(const CString& strPath, const CString& strReaderText, CPmtStore* pStore);
    // Whether the last load found the file damaged, empty or missing.
    BOOL WasUnshown() const { return m_bUnshown; }
    // The same for a picture of cx by cy pixels held whole at 32 bits a
    // pixel, as a text box holds the pictures of its text, beside the
    // nHeldBytes the box's pictures take already.
    static BOOL IsTooLargeForPage(int cx, int cy, uint64_t nHeldBytes, CPageHost* pHost);
    // A picture that cannot be shown (missing, empty, damaged) is told in
    // one message that names the file, once for each load; a picture
    // refused for memory is its holder's to tell. The teller gets the
    // text; without one the element shows it in a message box.
    // A picture shown in part (its file ends before it does) is told once
    // while its course is open, or while the program runs for one read
    // from the disk without a course.
    using ProblemTeller = std::function<void(const CString& strText)>;
    void SetProblemTeller(ProblemTeller teller) { m_tellProblem = std::move(teller); }
    // A holder that tells a picture refused for memory itself (a page's
    // element, a button's face) says so; for any other (a slide, a
    // preview, a viewer) the picture tells it, once for the file.
    void SetHolderTellsRefusal(BOOL bTells) { m_bHolderTellsRefusal = bTells; }
    void StepGifAnimation(BOOL bForce, BOOL bForward);
    BYTE* GetDib() const;
    int GetDibSize() const;
    BOOL HasImage() const;
    void GetImageRect(CRect* pRect) const;
    BOOL CopyDibFrom(CImage* pOther);

    // ---- drawing ----
    void DrawImage(CDC* pDC);
    // Draws the picture on the window now, outside painting, through a
    // window DC: in Reader mode it comes in with its transition while the
    // play count lasts, each step shown as it is drawn.
    void BringIn();
    // TRUE while the next Reader-mode drawing would animate: such a drawing
    // is left to BringIn instead of running inside painting.
    BOOL IsTransitionWaiting() const;
    void DrawDib(CDC* pDC, const BYTE* pDib, const RECT& area);
    CPoint PictureToWindow(CPoint point) const;
    CRect PictureRectToWindow(int left, int top, int right, int bottom) const;
    CPoint WindowToPicture(CPoint point) const;
    CRect WindowRectToPicture(int left, int top, int right, int bottom) const;
    HPALETTE GetImagePalette(CDC* pDC, BOOL bRecreate);
    UINT RealizeImagePalette(CDC* pDC, int nMode, int nSlot);
    void RestorePalette(CDC* pDC, int nSlot);

    // ---- markers ----
    void CreateMarkerWindows(CImageMarkerArray* pSource, BOOL bAppend);
    void DeleteMarkerWindows();
    void PositionMarkerWindows();

    // ---- mouse and commands ----
    void HandleHotspotClick(UINT nFlags, CPoint point);
    void StartHotspotDefinition(UINT nCommand);
    void StartMarkerPlacement(UINT nCommand, int nShape);
    void OnImageSelect();
    void OnHotSpots();
    void OnMarkers();
    void OnDeleteImage();
    void OnAutoResize();
    void OnTechSupport();
    // Draws every region's outline (the 500 ms tick does so).
    void DrawHotspotOutlines(CDC* pDC, BOOL bColoured);
    BOOL IsReaderMode() const;
    // Tells the view's document that the course changed.
    void MarkCourseModified();
    // The view's media chooser for Select, with the element's options.
    // With pbCleared the chooser offers Clear and tells whether it was pressed.
    BOOL ChooseWithHost(CString& strPath, BOOL* pbCleared = nullptr);

    // What runs a hot-spot region's action instead of the action executor
    // (tests watch the clicks with it); none: the executor.
    using ActionRunner = std::function<void(CImage& image, CFunctionAction& action)>;
    static ActionRunner SetActionRunner(ActionRunner runner);
    // What draws the finished memory picture onto the screen in Reader mode
    // with the element's transition; without one it is a plain copy. pWnd
    // is the window pDest draws on when the drawing runs outside painting
    // (each step can then be shown as it is drawn), null inside painting.
    using TransitionRunner = std::function<void(CWnd* pWnd, CDC* pDest, CDC* pSource, const CRect& rc,
                                                ImageTransition& transition)>;
    static TransitionRunner SetTransitionRunner(TransitionRunner runner);
    // What makes the element's animator when its window is created; none:
    // the element has no timed life.
    using AnimatorFactory = std::function<std::unique_ptr<CImageAnimation>(CWnd& window)>;
    static AnimatorFactory SetAnimatorFactory(AnimatorFactory factory);
    // What makes the player of a film file (given the course store); none:
    // film files are not shown.
    using FilmFactory = std::function<std::unique_ptr<CImageFilm>(CPmtStore* pStore)>;
    static FilmFactory SetFilmFactory(FilmFactory factory);
    // The Hotspot and Marker dialogs (installed by the dialogs' unit so that
    // the element does not depend on them); each returns IDOK or IDCANCEL.
    using EditorRunner = std::function<int(CImage& image)>;
    static EditorRunner SetHotspotEditor(EditorRunner editor);
    static EditorRunner SetMarkerEditor(EditorRunner editor);
    // The media chooser for Select: TRUE with a path on OK; bCleared is set
    // when the author cleared the choice.
    using ChooserRunner = std::function<BOOL(CImage& image, CString& strPath, BOOL& bCleared)>;
    static ChooserRunner SetChooser(ChooserRunner chooser);
    // The Edit Effect dialog on the element's transition (installed by the
    // program, which has the presentation code); IDOK after a change.
    using TransitionEditor = std::function<int(CImage& image, ImageTransition& transition)>;
    static TransitionEditor SetTransitionEditor(TransitionEditor editor);

    // Writer mode: makes this the selected picture of its page (the other
    // pictures of the page let go of their selection).
    void SelectForEditing();
    // The Transition command: the Edit Effect dialog on the element's own
    // transition; IDOK when it changed.
    int EditTransition();

    // ---- members (set by the owner between construction and loading) ----
    CPageHost* m_pHost = nullptr; // the page's view: mode, jumps, saving
    CPmtStore* m_pStore = nullptr;
    BOOL m_bReaderMode = FALSE; // the mode without a host
    BOOL m_bMarkerOffset = FALSE;
    int m_nMarkerOffsetX = 0;
    int m_nMarkerOffsetY = 0;
    int m_nVertPageStep = 0;
    int m_nHorzPageStep = 0;
    CElementTracker m_tracker;
    BOOL m_bSelected = FALSE;
    BOOL m_bCreated = FALSE;
    UINT m_nControlId = 0;
    int m_nPaletteMode = 0;
    CString m_strFileName;
    BOOL m_bDeleted = FALSE;
    BOOL m_bShowOutlines = FALSE;
    BOOL m_bKeepDeleteImage = FALSE;
    // The page's full-page picture: where the picture leaves the view
    // uncovered (its aspect kept, or smaller and not stretched), the
    // course's background colour shows.
    BOOL m_bPageBackground = FALSE;
    HPALETTE m_hSavedPalette[2] = {};
    ImageEffectSettings m_effects;
    CGif* m_pGif = nullptr;
    CJpeg* m_pJpeg = nullptr;
    CTiff* m_pTiff = nullptr;
    CPng* m_pPng = nullptr;
    CPlt* m_pPlt = nullptr;
    BOOL m_bPlayContinuously = FALSE;
    CPcx* m_pPcx = nullptr;
    CDib* m_pDib = nullptr;
    CMetaFileImage* m_pMetaFile = nullptr;
    // The film of an AVI, MPG or MOV file, playing inside the element.
    std::unique_ptr<CImageFilm> m_pFilm;
    CCrosshair m_crosshair;
    CDataChunk m_Record;
    BOOL m_bDefiningHotspot = FALSE;
    CRect m_rcRubber{-1, -1, -1, -1};
    HCURSOR m_hDefineCursor = nullptr;
    HCURSOR m_hSavedCursor = nullptr;
    UINT m_nShapeCommand = 0;
    UINT m_nTickTimer = 0;
    int m_nBlinkCounter = 0;
    int m_nHighlightedRegion = -1;
    int m_nShapeKind = 0; // 0 rectangle, 1 polygon
    CHotspotArray m_hotspots;
    CPointArray m_scratchRegion;
    CFunctionAction m_action;
    BOOL m_bPlacingMarker = FALSE;
    CRect m_rcMarker{-1, -1, -1, -1};
    UINT m_nMarkerCommand = 0;
    int m_nMarkerShape = 0;
    CImageMarkerArray m_markers;
    BOOL m_bMarkersVisible = TRUE;
    BOOL m_bAnimateGif = TRUE;
    BOOL m_bEraseBackground = FALSE;
    BOOL m_bNewFile = FALSE;
    CWnd* m_pOwner = nullptr;
    CRect m_rcCreate;
    int m_nMargin = 0;
    int m_nStretchMode = 0;
    BOOL m_bStretchToFit = FALSE;
    BOOL m_bCenter = FALSE;
    BOOL m_bMaintainAspect = FALSE;
    BOOL m_bTile = FALSE;
    BOOL m_bAutoDisplay = FALSE;
    int m_nDrawnX = 0, m_nDrawnY = 0;
    int m_nAttribute4 = 5;
    BOOL m_bAutoResize = TRUE;
    BOOL m_bContextMenu = TRUE;
    BOOL m_bForwardMouse = FALSE;
    int m_nDrawPosX = 0, m_nDrawPosY = 0;
    int m_nDrawnWidth = 0, m_nDrawnHeight = 0;
    int m_nGifLoopCount = 0;
    BOOL m_bRestart = TRUE;
    int m_nWindowOrder = 0;
    UINT m_nFrameTimer = 0;
    int m_nTimerDepth = 0;
    CRect m_rcDrawArea;
    int m_nPictureWidth = 0, m_nPictureHeight = 0;
    int m_nX = 0, m_nY = 0, m_nWidth = 0, m_nHeight = 0;
    int m_nScrollPosV = 0, m_nScrollPosH = 0;
    // The last action a click handed to the runner (for hosts and tests).
    int m_nLastFiredRegion = -1;
    // The picture as last converted for drawing (repaints copy it).
    CPictureCache m_pictureCache;
    std::unique_ptr<CImageAnimation> m_pAnimator;
    // A paint has posted the message that brings the picture in.
    BOOL m_bBringInPosted = FALSE;
    // Set while BringIn draws (outside painting).
    BOOL m_bBringingIn = FALSE;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override { return TRUE; }
    void OnDestroy() override;
    void OnClose() override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    void OnRButtonDblClk(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    void OnPaletteChanged(CWnd* pFocusWnd) override;
    BOOL OnQueryNewPalette() override;
    void OnContextMenu(CWnd* pWnd, CPoint pos) override {}
    void OnSize(UINT nType, int cx, int cy) override;
    // Data 0 starts the film again: Reader mode plays it, Writer mode puts
    // it back on its first picture.
    BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct) override;

private:
    BOOL DecodeImageFile(LPCSTR pszPath, BOOL bRestart);
    // Counts the picture now held against the budgets, in place of what
    // was counted before.
    void ChargeHeldPicture();
    const void* m_pChargedTo = nullptr;
    uint64_t m_nCharged = 0;
    BOOL m_bRefusedForMemory = FALSE;
    images::PictureRefusal m_refusal;
    // Set by DecodeImageFile when the reader of the picture's kind could
    // not read it.
    BOOL m_bReadFailed = FALSE;
    BOOL m_bUnshown = FALSE;
    ProblemTeller m_tellProblem;
    BOOL m_bHolderTellsRefusal = FALSE;
    // Tells a text through the teller, else in a message box.
    void TellProblem(const CString& strText, UINT nType);
    // Tells that the picture cannot be shown: the reader's own text (with
    // the file's name put in front when it lacks it), else what the file
    // is found to be.
    void TellUnshownPicture(const CString& strPath, const CString& strReaderText, UINT nType);

    void FillBackground(CDC* pDC, int w, int h);
    // Draws the background, the picture and the author's marks over the
    // window's W x H pixels.
    void DrawContent(CDC* pDC, int W, int H);
    // The colour around a full-page picture: the course's background.
    COLORREF PageBackgroundColour() const;
    void StartTickTimer();
    void OnBlink();
    void ShowContextMenu(CPoint point);
    void SendToOwner(UINT message, UINT nFlags, CPoint point);
    void EndShape();
    void DrawRubber(CDC* pDC);
    void DrawMarkerShape(CDC* pDC);
    // The picture's size as the mapping uses it (never 0).
    void MappingSizes(int& W, int& H, int& pw, int& ph) const;
};
