// CTrackingButton: the owner-drawn push button every button face of the
// program uses: a text face, or a bitmap beside, above or behind the text,
// one of five border looks, a pressed look and a disabled look. In tracking
// mode (Writer mode) a press moves or resizes the button on its parent,
// snapping to the grid, instead of pressing it.
#pragma once

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Font.h"
#include "platform/ui/Button.h"

#include <functional>
#include <memory>

class CPageHost;
class CPmtStore;

// Face style bits.
constexpr DWORD TBF_AUTOSIZE = 0x1;
constexpr DWORD TBF_BITMAP = 0x2;
constexpr DWORD TBF_PICTURE_LEFT = 0x4;
constexpr DWORD TBF_PICTURE_ABOVE = 0x8;
constexpr DWORD TBF_FIXED_LAYOUT = 0x10;
constexpr DWORD TBF_BORDER_NONE = 0x20;
constexpr DWORD TBF_BORDER_NORMAL = 0x40;
constexpr DWORD TBF_BORDER_SUNKEN = 0x80;
constexpr DWORD TBF_BORDER_OUTLINE = 0x100;
constexpr DWORD TBF_BORDER_FLAT = 0x200;
constexpr DWORD TBF_BORDERS = 0x3E0;
constexpr DWORD TBF_DISABLED_AS_IS = 0x400;
constexpr DWORD TBF_SOUND_DOWN = 0x1000;
constexpr DWORD TBF_SOUND_UP = 0x2000;
constexpr DWORD TBF_PICTURE = 0x4000;
constexpr DWORD TBF_VIDEO = 0x8000;
constexpr DWORD TBF_GREY_TWO = 0x10000;
constexpr DWORD TBF_GREY_FOUR = 0x20000;
constexpr DWORD TBF_GREY_KEEP_KEY = 0x40000;
constexpr DWORD TBF_KEY_BLACK = 0x80000;
constexpr DWORD TBF_KEY_GREY = 0x100000;
constexpr DWORD TBF_KEY_SILVER = 0x200000;
constexpr DWORD TBF_KEY_WHITE = 0x400000;
constexpr DWORD TBF_DBLCLK_TRACKING = 0x800000;

constexpr UINT TRACKING_BLINK_TIMER = 5;

// A film playing as a button's face: a child window of the button that the
// button places over its picture area, plays while the button is enabled
// and stops while it is disabled. The players live above this folder; the
// program installs a maker of such films at start-up.
class CFaceFilm {
public:
    virtual ~CFaceFilm() = default;
    // The film's rectangle in the button's client coordinates.
    virtual void Place(const CRect& rc) = 0;
    // Plays on, repeating (nothing when it plays already); stops at its
    // start.
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual BOOL IsPlaying() const = 0;
};

class CTrackingButton : public CButton {
public:
    CTrackingButton(BOOL bTrackingMode, DWORD dwFaceStyle);
    ~CTrackingButton() override;

    void ModifyFaceStyle(DWORD dwRemove, DWORD dwAdd);
    DWORD GetFaceStyle() const { return m_dwFaceStyle; }
    // Builds the picture face from a file at cx x cy; with the video face
    // bit, the film face. A picture or film that cannot be read, or a
    // program without a picture reader or film maker, keeps the text face
    // and answers 0.
    virtual BOOL LoadFace(const CString& strFile, int cx, int cy);
    // Reads a picture file (a sub-file of the store or a disk file) into a
    // bitmap of cx x cy; null when it cannot. The picture readers live above
    // this folder: the program installs one at start-up. Returns the
    // previous reader.
    using FacePictureReader = std::function<HBITMAP(const CString& strFile, CPmtStore* pStore, int cx, int cy)>;
    static FacePictureReader SetFacePictureReader(FacePictureReader reader);
    // Makes the film of a video face as a child of the button, opened at
    // its start and set to repeat; null when it cannot. Returns the
    // previous maker.
    using FaceFilmMaker =
        std::function<std::unique_ptr<CFaceFilm>(CWnd* pButton, const CString& strFile, CPmtStore* pStore)>;
    static FaceFilmMaker SetFaceFilmMaker(FaceFilmMaker maker);
    CFaceFilm* GetFaceFilm() const { return m_pFaceFilm.get(); }
    void SetFaceFont(const LOGFONT& font, BOOL bDefault);
    void SetTrackingMode(BOOL bTracking) { m_bTrackingMode = bTracking; }
    BOOL GetTrackingMode() const { return m_bTrackingMode; }
    BOOL SetKeyText(LPCSTR lpszText) { return TRUE; }
    void PrepareFace();
    void MoveButton(const CRect& rc, BOOL bRepaint);
    void SetOwnerView(CPageHost* pView) { m_pOwnerView = pView; }
    CPageHost* GetOwnerView() const { return m_pOwnerView; }

    void SetColors(COLORREF crFace, COLORREF crDisabledFace, COLORREF crText, COLORREF crOutline);
    void SetBlinkPeriod(UINT nMilliseconds) { m_nBlinkPeriod = nMilliseconds; }
    void SetTextPosition(CPoint pt) { m_ptText = pt; }
    void StartBlink();
    void StopBlink();
    // Gives the bitmap face (bit 0x2) its normal and disabled bitmaps.
    void SetFaceBitmaps(HBITMAP hNormal, HBITMAP hDisabled, CSize size);
    // The grey copy of a colour table entry under the face style's rules.
    static COLORREF GreyEntry(COLORREF cr, DWORD dwFaceStyle);

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    // Snapping of tracked rectangles: the grid step (1 = none).
    void SetGrid(int nStep) { m_nGrid = nStep > 0 ? nStep : 1; }
    // The rectangle a drag from ptFrom to ptTo gives (moving, or resizing
    // from the bottom-right handle), snapped to the grid, in the parent's
    // coordinates.
    CRect TrackedRect(const CRect& rcStart, CPoint ptFrom, CPoint ptTo, BOOL bResize) const;
    // TRUE when a press at the point (client) grabs the resize handle.
    BOOL IsOnResizeHandle(CPoint point) const;

protected:
    void PreSubclassWindow() override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    BOOL OnEraseBkgnd(CDC* pDC) override { return TRUE; }
    void OnSetFocus(CWnd* pOldWnd) override;
    void OnKillFocus(CWnd* pNewWnd) override;
    void OnEnable(BOOL bEnable) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnPaint() override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnDestroy() override;
    void OnClose() override;
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;

    // TRUE while the program is in Writer mode (tracking works only then).
    BOOL IsWriterMode() const;
    // Moves or resizes with the mouse until the button comes up (Escape,
    // the right button or a box taking the mouse cancel); TRUE when the
    // rectangle changed. Meanwhile a frame over the page shows where the
    // button will land.
    BOOL TrackPress(CPoint point);
    void PlayClickSound();
    // After a press in tracking mode moved or resized the button.
    virtual void OnTracked() {}
    // Whether the author selected the button on its page (its tracker then
    // shows every handle).
    virtual BOOL IsSelectedForEditing() const { return FALSE; }
    CSize ContentSize(CDC* pDC, const CString& strText) const;
    // The course store picture faces are read from.
    virtual CPmtStore* GetFaceStore() const;

    // Font of the face.
    CString m_strFaceName = "Default";
    int m_nFontHeight = 80; // tenths of a point
    int m_nFontWeight = 400;
    int m_bItalic = 0;
    int m_bStrikeOut = 0;
    int m_bUnderline = 0;
    BOOL m_bCustomFont = FALSE;

    CPageHost* m_pOwnerView = nullptr;
    BOOL m_bTrackingMode;
    COLORREF m_crFace;
    COLORREF m_crDisabledFace = 0x3E3E3E;
    COLORREF m_crText;
    COLORREF m_crOutline = 0x0000FF;
    DWORD m_dwFaceStyle;
    UINT_PTR m_nBlinkTimer = 0;
    UINT m_nBlinkPeriod = 1000;
    int m_nOutlineWidth = 2;
    BOOL m_bBlinkPhase = FALSE;
    std::unique_ptr<CFaceFilm> m_pFaceFilm; // before the bitmaps: deleted first
    CBitmap m_FaceBitmap;
    CBitmap m_DisabledFaceBitmap;
    CString m_strClickSound = "BEEP";
    CPoint m_ptText{0, 0};
    CSize m_FaceSize{0, 0};
    int m_nGrid = 1;
};
