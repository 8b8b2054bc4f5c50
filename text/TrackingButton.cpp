/*
 * Draws and runs an owner-drawn push button whose face may be text, a bitmap, a picture or a film,
 * and which an author can drag about or resize on its page. The face-style bits steer nearly
 * everything: LoadFace or SetFaceBitmaps supplies the image, OnPaint may first fit the window to
 * its content, and DrawItem then lays out and paints the face. In tracking mode a press goes to
 * TrackPress instead of the normal click handling. The picture reader and film maker are installed
 * once for all buttons and may be absent.
 */
#include "text/TrackingButton.h"

#include "foundation/ui/EditingMarks.h"
#include "foundation/ui/WindowHelpers.h"
#include "platform/gdi/Brush.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Pen.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/DragFrame.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowDC.h"
#include "store/model/PageHost.h"
#include "text/ActionServices.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kHandleSize = 8;

// The face's font for a DC: the LOGFONT of the members, as given (custom)
// or as a point size (tenths of a point).
void MakeFaceFont(CFont& font, CDC* pDC, const CString& face, int height, int weight, int italic, int underline,
                  int strike, BOOL bCustom)
{
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic);
    lf.lfUnderline = static_cast<BYTE>(underline);
    lf.lfStrikeOut = static_cast<BYTE>(strike);
    lf.lfCharSet = DEFAULT_CHARSET;
    const CString name = face == "Default" ? CString("Sans Serif") : face;
    // The structure starts zeroed and at most LF_FACESIZE - 1 characters are copied, so a long
    // name is cut but still ends in a zero.
    std::strncpy(lf.lfFaceName, name.GetString(), LF_FACESIZE - 1);
    if (bCustom)
        font.CreateFontIndirect(&lf);
    else
        font.CreatePointFontIndirect(&lf, pDC);
}

// Rounds to the nearest multiple of the grid, a tie going up: with a grid of 8, 11 gives 8 and 12
// gives 16. The double modulo keeps the remainder positive for coordinates left of or above the
// page, so -3 gives 0 and -5 gives -8. A grid of 1 or less switches snapping off.
int Snap(int v, int grid)
{
    if (grid <= 1)
        return v;
    const int r = ((v % grid) + grid) % grid;
    return r * 2 >= grid ? v - r + grid : v - r;
}

} // namespace

CTrackingButton::CTrackingButton(BOOL bTrackingMode, DWORD dwFaceStyle)
    : m_bTrackingMode(bTrackingMode)
    , m_crFace(::GetSysColor(COLOR_BTNFACE))
    , m_crText(::GetSysColor(COLOR_BTNTEXT))
    , m_dwFaceStyle(dwFaceStyle)
{
}

CTrackingButton::~CTrackingButton()
{
    m_pFaceFilm.reset();
}

BOOL CTrackingButton::IsWriterMode() const
{
    // A button without an owner view counts as not being edited, so it can't be dragged and shows
    // no tracker frame.
    return m_pOwnerView ? !m_pOwnerView->IsReaderMode() : FALSE;
}

void CTrackingButton::ModifyFaceStyle(DWORD dwRemove, DWORD dwAdd)
{
    // Removal is applied last, so a bit named in both arguments ends up cleared.
    m_dwFaceStyle = (m_dwFaceStyle | dwAdd) & ~dwRemove;
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

namespace {

CTrackingButton::FacePictureReader& InstalledFaceReader()
{
    // A static inside the function is built on the first call, so a reader can be installed during
    // program start-up whatever the order of static initialization.
    static CTrackingButton::FacePictureReader reader;
    return reader;
}

CTrackingButton::FaceFilmMaker& InstalledFilmMaker()
{
    static CTrackingButton::FaceFilmMaker maker;
    return maker;
}

} // namespace

CTrackingButton::FaceFilmMaker CTrackingButton::SetFaceFilmMaker(FaceFilmMaker maker)
{
    FaceFilmMaker previous = InstalledFilmMaker();
    InstalledFilmMaker() = std::move(maker);
    // The caller gets the former maker back and can reinstall it later.
    return previous;
}

CTrackingButton::FacePictureReader CTrackingButton::SetFacePictureReader(FacePictureReader reader)
{
    FacePictureReader previous = InstalledFaceReader();
    InstalledFaceReader() = std::move(reader);
    return previous;
}

CPmtStore* CTrackingButton::GetFaceStore() const
{
    return m_pOwnerView ? m_pOwnerView->GetDocumentStore() : nullptr;
}

BOOL CTrackingButton::LoadFace(const CString& strFile, int cx, int cy)
{
    // The old film and bitmaps go before the new face is tried, so a failed load leaves no image
    // and DrawItem falls back to the text.
    m_FaceSize = CSize(cx, cy);
    m_pFaceFilm.reset();
    m_FaceBitmap.DeleteObject();
    m_DisabledFaceBitmap.DeleteObject();
    if (m_dwFaceStyle & TBF_VIDEO) {
        // The film starts with the next paint.
        const FaceFilmMaker& maker = InstalledFilmMaker();
        // A film needs a window to play in. Without one, or without an installed maker, none is
        // made and the call returns FALSE.
        if (maker && GetSafeHwnd())
            m_pFaceFilm = maker(this, strFile, GetFaceStore());
        if (GetSafeHwnd())
            Invalidate(FALSE);
        return m_pFaceFilm != nullptr;
    }
    // The picture sits inset in the face (4 at left and top, 8 at right and
    // bottom) unless the button has no border.
    const int nInset = (m_dwFaceStyle & TBF_BORDER_NONE) ? 0 : 12;
    HBITMAP hPicture = nullptr;
    const FacePictureReader& reader = InstalledFaceReader();
    // The reader is asked for the reduced size at once, which matches the area DrawItem uses for a
    // bordered picture face: a face of 100 by 40 asks for 88 by 28. A face of 12 or less in either
    // direction leaves no room and isn't read.
    if (!(m_dwFaceStyle & TBF_VIDEO) && reader && cx - nInset > 0 && cy - nInset > 0)
        hPicture = reader(strFile, GetFaceStore(), cx - nInset, cy - nInset);
    if (!hPicture) {
        // Without a picture the text face stays (see DrawItem).
        if (GetSafeHwnd())
            Invalidate(FALSE);
        return FALSE;
    }
    m_FaceBitmap.Attach(hPicture);
    if (GetSafeHwnd())
        Invalidate(FALSE);
    return TRUE;
}

void CTrackingButton::SetFaceFont(const LOGFONT& font, BOOL bDefault)
{
    m_nFontHeight = font.lfHeight;
    m_nFontWeight = font.lfWeight;
    m_bItalic = font.lfItalic;
    m_bUnderline = font.lfUnderline;
    m_bStrikeOut = font.lfStrikeOut;
    m_strFaceName = font.lfFaceName;
    m_bCustomFont = TRUE;
    // The default overrides the values just copied: PrepareFace looks for this name and takes the
    // system's dialog font instead. A custom font keeps lfHeight as it is, while the default's
    // height is in tenths of a point.
    if (bDefault) {
        m_strFaceName = "Default";
        m_bCustomFont = FALSE;
        PrepareFace();
    }
}

void CTrackingButton::PrepareFace()
{
    if (GetSafeHwnd())
        ModifyStyle(0, BS_OWNERDRAW);
    // "Default" marks a font not looked up yet. Once the real name has replaced it, further calls
    // skip this block, so PrepareFace can be run from several places.
    if (m_strFaceName == "Default") {
        LOGFONT lf{};
        if (::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf)) {
            m_strFaceName = lf.lfFaceName[0] ? CString(lf.lfFaceName) : CString("Default");
            const int nHeight = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
            // Converts pixels at 96 per inch to whole points and then to tenths: a height of -11
            // gives 11 * 72 / 96 = 8 and so 80. A height of zero falls back to 8 points.
            m_nFontHeight = (nHeight ? nHeight * 72 / 96 : 8) * 10;
            m_nFontWeight = lf.lfWeight ? lf.lfWeight : 400;
            m_bItalic = lf.lfItalic;
            m_bStrikeOut = lf.lfStrikeOut;
            m_bUnderline = lf.lfUnderline;
        }
        // The text is centred only while its position is still (0, 0), so a position set
        // beforehand is kept. DrawItem uses it for the fixed layout when the picture is neither
        // left of nor above the text.
        if (m_ptText == CPoint(0, 0) && GetSafeHwnd()) {
            CRect rc;
            GetClientRect(&rc);
            rc.DeflateRect(1, 1);
            CClientDC dc(this);
            CString text;
            GetWindowText(text);
            CFont font;
            MakeFaceFont(font, &dc, m_strFaceName, m_nFontHeight, m_nFontWeight, m_bItalic, m_bUnderline,
                         m_bStrikeOut, m_bCustomFont);
            CFont* pOld = dc.SelectObject(&font);
            const CSize ext = dc.GetTextExtent(text);
            dc.SelectObject(pOld);
            m_ptText = rc.CenterPoint() - CPoint(ext.cx / 2, ext.cy / 2);
        }
    }
}

void CTrackingButton::MoveButton(const CRect& rc, BOOL bRepaint)
{
    MoveWindow(&rc, bRepaint);
}

void CTrackingButton::SetColors(COLORREF crFace, COLORREF crDisabledFace, COLORREF crText, COLORREF crOutline)
{
    // All bits set can't come from RGB, whose top byte is zero, so the value can stand for "leave
    // this colour as it is".
    const COLORREF none = static_cast<COLORREF>(-1);
    if (crFace != none)
        m_crFace = crFace;
    if (crDisabledFace != none)
        m_crDisabledFace = crDisabledFace;
    if (crText != none)
        m_crText = crText;
    if (crOutline != none)
        m_crOutline = crOutline;
}

void CTrackingButton::StartBlink()
{
    m_nBlinkTimer = SetTimer(TRACKING_BLINK_TIMER, m_nBlinkPeriod, nullptr);
}

void CTrackingButton::StopBlink()
{
    if (m_nBlinkTimer)
        KillTimer(m_nBlinkTimer);
    m_nBlinkTimer = 0;
    // Blinking may stop while the outline is showing; the repaint removes it.
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void CTrackingButton::SetFaceBitmaps(HBITMAP hNormal, HBITMAP hDisabled, CSize size)
{
    // Attach makes the button the owner of both handles, so the old ones are deleted first and the
    // caller must not delete the new ones. Either may be null; without a disabled bitmap DrawItem
    // uses the normal one. The size is taken as given, not read from the bitmaps.
    m_FaceBitmap.DeleteObject();
    m_DisabledFaceBitmap.DeleteObject();
    if (hNormal)
        m_FaceBitmap.Attach(hNormal);
    if (hDisabled)
        m_DisabledFaceBitmap.Attach(hDisabled);
    m_FaceSize = size;
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

COLORREF CTrackingButton::GreyEntry(COLORREF cr, DWORD dwFaceStyle)
{
    COLORREF key = 0;
    if (dwFaceStyle & TBF_KEY_WHITE)
        key = RGB(255, 255, 255);
    else if (dwFaceStyle & TBF_KEY_SILVER)
        key = RGB(192, 192, 192);
    else if (dwFaceStyle & TBF_KEY_GREY)
        key = RGB(128, 128, 128);
    // With no key bit set the key is black, so keeping the key then preserves black.
    if ((dwFaceStyle & TBF_GREY_KEEP_KEY) && cr == key)
        return cr;
    // The weights add up to 255, so white stays 255 and no result exceeds it. Pure red gives 77,
    // which becomes 0 with two levels and 128 with four; pure green gives 153, which becomes 255
    // and 192.
    int grey = (77 * GetRValue(cr) + 153 * GetGValue(cr) + 25 * GetBValue(cr)) / 255;
    if (dwFaceStyle & TBF_GREY_TWO)
        grey = grey < 128 ? 0 : 255;
    else if (dwFaceStyle & TBF_GREY_FOUR)
        grey = grey < 64 ? 0 : grey < 128 ? 128 : grey < 192 ? 192 : 255;
    grey = std::min(grey, 255);
    return RGB(grey, grey, grey);
}

CSize CTrackingButton::ContentSize(CDC* pDC, const CString& strText) const
{
    // The caller must already have selected the face's font into the DC, or the text is measured
    // in the wrong one. A text of 40 by 13 with a picture of 32 by 32 takes 72 by 32 side by side
    // and 40 by 45 one above the other.
    CSize size = pDC->GetTextExtent(strText);
    if (m_dwFaceStyle & (TBF_BITMAP | TBF_PICTURE)) {
        // The fixed layout is the face itself, whichever of the other
        // layout bits the style still carries (a button given a picture
        // face keeps the picture-above bit it was made with): measured
        // otherwise, a face of the button's own size never fits and the
        // button grows the first time it is painted.
        if (m_dwFaceStyle & TBF_FIXED_LAYOUT) {
            size = m_FaceSize;
        } else if (m_dwFaceStyle & TBF_PICTURE_LEFT) {
            size.cx += m_FaceSize.cx;
            size.cy = std::max(size.cy, m_FaceSize.cy);
        } else if (m_dwFaceStyle & TBF_PICTURE_ABOVE) {
            size.cx = std::max(size.cx, m_FaceSize.cx);
            size.cy += m_FaceSize.cy;
        }
    }
    return size;
}

void CTrackingButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CDC dc;
    dc.Attach(lpDrawItemStruct->hDC);
    // The saved state lets RestoreDC at the end put back the old font and colours together, which
    // also deselects the local font before it is destroyed.
    const int nSaved = dc.SaveDC();
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(m_crText);
    CFont font;
    MakeFaceFont(font, &dc, m_strFaceName, m_nFontHeight, m_nFontWeight, m_bItalic, m_bUnderline, m_bStrikeOut,
                 m_bCustomFont);
    dc.SelectObject(&font);

    CRect rc(lpDrawItemStruct->rcItem);
    rc.DeflateRect(2, 2);
    CRect rcFrame(lpDrawItemStruct->rcItem);
    CString text;
    if (GetSafeHwnd())
        GetWindowText(text);
    const BOOL bPressed = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0 ||
                          (GetSafeHwnd() && (GetState() & 0x4) != 0);
    const BOOL bDisabled = GetSafeHwnd() ? (GetStyle() & WS_DISABLED) != 0
                                         : (lpDrawItemStruct->itemState & ODS_DISABLED) != 0;
    const BOOL bNoBorder = (m_dwFaceStyle & TBF_BORDER_NONE) != 0;
    const BOOL bDisabledLook = bDisabled;

    UINT nFrame = DFCS_BUTTONPUSH;
    // A sunken border works the other way round from a raised one: it looks pushed at rest and
    // turns flat while pressed.
    if (m_dwFaceStyle & TBF_BORDER_SUNKEN)
        nFrame |= bPressed ? DFCS_FLAT : DFCS_PUSHED;
    else if (m_dwFaceStyle & TBF_BORDER_FLAT)
        nFrame |= bPressed ? (DFCS_FLAT | DFCS_PUSHED) : DFCS_FLAT;
    else if (!(m_dwFaceStyle & TBF_BORDER_OUTLINE) && bPressed)
        nFrame |= DFCS_PUSHED;

    if (m_dwFaceStyle & TBF_BORDER_OUTLINE) {
        CBrush black(RGB(0, 0, 0));
        dc.FrameRect(&rcFrame, &black);
        // Both rectangles shrink by one pixel so that neither the frame nor the fill covers the
        // black outline.
        rcFrame.DeflateRect(1, 1);
        rc.DeflateRect(1, 1);
    }
    if (!bNoBorder) {
        if (nFrame & DFCS_FLAT) {
            // A flat frame is one line in the shadow colour (the platform's
            // frame control has no flat push button).
            CBrush shadow(::GetSysColor(COLOR_BTNSHADOW));
            dc.FillSolidRect(&rcFrame, bDisabledLook ? m_crDisabledFace : m_crFace);
            dc.FrameRect(&rcFrame, &shadow);
        } else {
            dc.DrawFrameControl(&rcFrame, DFC_BUTTON, nFrame);
        }
    }

    const COLORREF crFill = bDisabled ? m_crDisabledFace : m_crFace;
    // A picture face shows its picture in both states.
    const BOOL bPictureFace = (m_dwFaceStyle & TBF_PICTURE) != 0;
    CBitmap* pBitmap = bDisabled && !bPictureFace ? &m_DisabledFaceBitmap : &m_FaceBitmap;
    if (bDisabled && !pBitmap->GetSafeHandle())
        pBitmap = &m_FaceBitmap;
    // With a border the fill keeps to the inner rectangle and leaves the frame's edges visible;
    // without one it covers the whole item.
    dc.FillSolidRect(bNoBorder ? &rcFrame : &rc, crFill);

    const CSize ext = dc.GetTextExtent(text);
    const CPoint centre = rcFrame.CenterPoint();
    CPoint ptText = centre - CPoint(ext.cx / 2, ext.cy / 2);
    CFaceFilm* pFilm = (m_dwFaceStyle & TBF_VIDEO) ? m_pFaceFilm.get() : nullptr;
    const BOOL bBitmapShown = (m_dwFaceStyle & TBF_BITMAP) && pBitmap->GetSafeHandle() && !pFilm;
    if (bBitmapShown || pFilm) {
        // Half the size of text and picture taken together, so that centre minus half is the top
        // left of the group. With a text of 40 by 12, a picture of 32 by 32 on the left and the
        // centre at (100, 50), half is (36, 16), the picture lands at (64, 34) and the text at
        // (96, 44).
        CSize half(ext.cx / 2, ext.cy / 2);
        if (m_dwFaceStyle & TBF_PICTURE_LEFT)
            half = CSize(ext.cx / 2 + m_FaceSize.cx / 2, m_FaceSize.cy / 2);
        else if (m_dwFaceStyle & TBF_PICTURE_ABOVE)
            half = CSize(m_FaceSize.cx / 2, ext.cy / 2 + m_FaceSize.cy / 2);
        CPoint ptPicture = centre - CPoint(half.cx, half.cy);
        // The fixed layout overrides only the picture's place. The left and above bits are tested
        // first below, so they still decide where the text goes.
        if (m_dwFaceStyle & TBF_FIXED_LAYOUT)
            ptPicture = bNoBorder ? rcFrame.TopLeft() : rc.TopLeft();
        if (m_dwFaceStyle & TBF_PICTURE_LEFT)
            ptText = CPoint(ptPicture.x + m_FaceSize.cx, centre.y - ext.cy / 2);
        else if (m_dwFaceStyle & TBF_PICTURE_ABOVE)
            ptText = CPoint(centre.x - ext.cx / 2, ptPicture.y + m_FaceSize.cy);
        else if (m_dwFaceStyle & TBF_FIXED_LAYOUT)
            ptText = m_ptText;
        // Pressed, picture and text move together.
        if (bPressed)
            ptPicture.Offset(2, 2);
        CSize drawSize = m_FaceSize;
        if (bPictureFace && !bNoBorder) {
            // Shifting by 4 and shrinking by 12 leaves 4 at left and top and 8 at right and
            // bottom, the same inset LoadFace allowed for.
            ptPicture.Offset(4, 4);
            drawSize -= CSize(12, 12);
        }
        if (pFilm) {
            // The film covers the picture area; it plays while the button
            // can be pressed.
            pFilm->Place(CRect(ptPicture, drawSize));
            if (bDisabled)
                pFilm->Stop();
            else
                pFilm->Play();
        } else {
            const UINT nState =
                (bDisabled && !bPictureFace && !(m_dwFaceStyle & TBF_DISABLED_AS_IS)) ? DSS_DISABLED : DSS_NORMAL;
            dc.DrawState(ptPicture, drawSize, pBitmap, DST_BITMAP | nState);
        }
    }
    // The text position was worked out before the picture was shifted, so the text needs its own
    // offset of 2 to keep pace.
    if (bPressed)
        ptText.Offset(2, 2);
    // A picture face without its picture or film (an unreadable file, a
    // program without films) shows its text instead of nothing.
    const BOOL bPictureShown = bPictureFace && (m_FaceBitmap.GetSafeHandle() != nullptr || pFilm != nullptr);
    if (!bPictureShown && !text.IsEmpty())
        dc.DrawState(ptText, CSize(0, 0), text.GetString(), DST_PREFIXTEXT | (bDisabled ? DSS_DISABLED : DSS_NORMAL),
                     TRUE, 0, static_cast<CBrush*>(nullptr));

    if (GetSafeHwnd() && !m_bTrackingMode && (lpDrawItemStruct->itemState & ODS_FOCUS)) {
        CRect rcFocus(rc);
        rcFocus.DeflateRect(2, 2);
        dc.DrawFocusRect(&rcFocus);
    } else if (m_bTrackingMode && IsWriterMode() && !EditingMarksHidden()) {
        // The tracker's dotted frame with its resize handle.
        CRect rcTracker(lpDrawItemStruct->rcItem);
        rcTracker.DeflateRect(1, 1);
        dc.DrawFocusRect(&rcTracker);
        dc.FillSolidRect(rcTracker.right - kHandleSize, rcTracker.bottom - kHandleSize, kHandleSize, kHandleSize,
                         RGB(0, 0, 0));
        // The selected button, which the page's Delete removes, shows the
        // other three corners too.
        if (IsSelectedForEditing()) {
            dc.FillSolidRect(rcTracker.left, rcTracker.top, kHandleSize, kHandleSize, RGB(0, 0, 0));
            dc.FillSolidRect(rcTracker.right - kHandleSize, rcTracker.top, kHandleSize, kHandleSize, RGB(0, 0, 0));
            dc.FillSolidRect(rcTracker.left, rcTracker.bottom - kHandleSize, kHandleSize, kHandleSize, RGB(0, 0, 0));
        }
    }
    dc.RestoreDC(nSaved);
    // The DC belongs to the sender of the draw request; without Detach the local CDC would delete
    // it on leaving.
    dc.Detach();
}

void CTrackingButton::PreSubclassWindow()
{
    CButton::PreSubclassWindow();
    // This may run before OnCreate calls PrepareFace as well; a font already looked up isn't
    // looked up again.
    PrepareFace();
}

int CTrackingButton::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CButton::OnCreate(lpCreateStruct) == -1)
        return -1;
    PrepareFace();
    return 0;
}

void CTrackingButton::OnSetFocus(CWnd* pOldWnd)
{
    CButton::OnSetFocus(pOldWnd);
    Invalidate(FALSE);
}

void CTrackingButton::OnEnable(BOOL bEnable)
{
    // The face shows the new state (a film face stops or plays).
    CButton::OnEnable(bEnable);
    Invalidate(FALSE);
}

void CTrackingButton::OnKillFocus(CWnd* pNewWnd)
{
    CButton::OnKillFocus(pNewWnd);
    Invalidate(FALSE);
}

void CTrackingButton::PlayClickSound()
{
    if (!m_strClickSound.IsEmpty())
        PlayWaveResource(m_strClickSound);
}

BOOL CTrackingButton::IsOnResizeHandle(CPoint point) const
{
    CRect rc;
    GetClientRect(&rc);
    // The extra pixel matches the tracker frame, which DrawItem insets by one before painting the
    // handle: in a client area of 100 by 40 the handle starts at (91, 31), and so does this test.
    return point.x >= rc.right - kHandleSize - 1 && point.y >= rc.bottom - kHandleSize - 1;
}

CRect CTrackingButton::TrackedRect(const CRect& rcStart, CPoint ptFrom, CPoint ptTo, BOOL bResize) const
{
    CRect rc(rcStart);
    const CPoint delta = ptTo - ptFrom;
    if (bResize) {
        // A resize snaps the bottom right corner and keeps the top left, with at least 10 pixels
        // each way. That minimum is applied after snapping, so the corner may then lie off the
        // grid.
        rc.right = std::max<LONG>(rc.left + 10, Snap(rc.right + delta.x, m_nGrid));
        rc.bottom = std::max<LONG>(rc.top + 10, Snap(rc.bottom + delta.y, m_nGrid));
    } else {
        // A move snaps the top left corner and shifts the whole rectangle, so the size is kept. On
        // a grid of 8, a left edge at 13 dragged by 6 reaches 19 and snaps to 16.
        const int x = Snap(rc.left + delta.x, m_nGrid);
        const int y = Snap(rc.top + delta.y, m_nGrid);
        rc.OffsetRect(x - rc.left, y - rc.top);
    }
    return rc;
}

// Follows the mouse in a message loop of its own until the button is released or the drag is
// cancelled, and moves the window only at the end. Returns TRUE only if the rectangle really
// changed, which tells OnLButtonDown whether to report a change.
BOOL CTrackingButton::TrackPress(CPoint point)
{
    CWnd* pParent = GetParent();
    CRect rcStart;
    GetWindowRect(&rcStart);
    if (pParent)
        pParent->ScreenToClient(&rcStart);
    const BOOL bResize = IsOnResizeHandle(point);
    CPoint ptFrom = point;
    // Pointer positions are kept in screen coordinates, as messages may arrive for different
    // windows. The rectangle is in the parent's coordinates, which is what MoveWindow expects;
    // only differences between pointer positions are applied to it.
    ClientToScreen(&ptFrom);
    CPoint ptLast = ptFrom;
    // Where the button lands for the pointer at pt. It stays on the page:
    // a move stops at its edges, a resize takes the corner no further.
    const auto landing = [&](CPoint pt) {
        CRect rc = TrackedRect(rcStart, ptFrom, pt, bResize);
        if (pParent) {
            CRect rcPage;
            pParent->GetClientRect(&rcPage);
            if (bResize) {
                // The limit is the page edge or the button's starting edge, whichever is further
                // out, so a button that already sticks out isn't cut back merely by being resized.
                rc.right = std::min(rc.right, std::max(rcPage.right, rcStart.right));
                rc.bottom = std::min(rc.bottom, std::max(rcPage.bottom, rcStart.bottom));
            } else {
                // The far edge is applied first and zero last, so a button larger than the page
                // ends up at the top left. On a page 300 wide, a button 100 wide dragged to 250 is
                // held at 200.
                rc.OffsetRect(std::max<LONG>(0, std::min<LONG>(rc.left, rcPage.right - rc.Width())) - rc.left,
                              std::max<LONG>(0, std::min<LONG>(rc.top, rcPage.bottom - rc.Height())) - rc.top);
            }
        }
        return rc;
    };
    // While the mouse moves, a frame over the page and everything on it
    // shows where the button will land.
    CDragFrame frame(pParent);
    SetCapture();
    BOOL bCancelled = FALSE;
    MSG msg;
    while (::GetMessage(&msg, nullptr, 0, 0)) {
        // A box that opened took the mouse: the move is cancelled.
        if (CWnd::GetCapture() != this) {
            bCancelled = TRUE;
            break;
        }
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
            // During capture the pointer may be left of or above the window, which makes
            // coordinates negative; the casts to short keep the sign that LOWORD and HIWORD drop.
            CPoint pt(static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam)));
            if (msg.hwnd)
                ::ClientToScreen(msg.hwnd, &pt);
            ptLast = pt;
            if (msg.message == WM_LBUTTONUP)
                break;
            if (pParent)
                frame.Show(landing(pt));
            continue;
        }
        // Escape or the right button cancel, as for the other elements.
        if ((msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) || msg.message == WM_RBUTTONDOWN) {
            bCancelled = TRUE;
            break;
        }
        ::DispatchMessage(&msg);
    }
    frame.Hide();
    if (CWnd::GetCapture() == this)
        ::ReleaseCapture();
    // A plain click must not move anything. Without the test for an unmoved pointer, snapping
    // alone would shift a button that lies off the grid, say from 13 to 16 on a grid of 8.
    if (bCancelled || ptLast == ptFrom)
        return FALSE;
    const CRect rc = landing(ptLast);
    if (rc == rcStart)
        return FALSE;
    MoveWindow(&rc, TRUE);
    // In the fixed layout the face follows the button. Otherwise an autosizing bitmap or picture
    // button would be measured by its old face in OnPaint and go back to its former size.
    if (m_dwFaceStyle & TBF_FIXED_LAYOUT)
        m_FaceSize = CSize(rc.Width(), rc.Height());
    return TRUE;
}

void CTrackingButton::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (!m_bTrackingMode) {
        CButton::OnLButtonDown(nFlags, point);
        if (m_dwFaceStyle & TBF_SOUND_DOWN)
            PlayClickSound();
        return;
    }
    // In tracking mode the press never reaches the base class, so it doesn't act as a click;
    // outside editing it is simply ignored.
    if (!IsWriterMode())
        return;
    if (TrackPress(point)) {
        OnTracked();
        // The course changed with the button's place.
        const ActionServices& services = GetActionServices();
        if (m_pOwnerView && services.markModified)
            services.markModified(m_pOwnerView);
    }
    Invalidate(FALSE);
}

void CTrackingButton::OnLButtonUp(UINT nFlags, CPoint point)
{
    Invalidate(FALSE);
    if (m_dwFaceStyle & TBF_SOUND_UP)
        PlayClickSound();
    CButton::OnLButtonUp(nFlags, point);
}

void CTrackingButton::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    // Only a style bit lets a double click switch between normal use and tracking; the base class
    // isn't called in either case.
    if (m_dwFaceStyle & TBF_DBLCLK_TRACKING) {
        m_bTrackingMode = !m_bTrackingMode;
        Invalidate(FALSE);
    }
}

BOOL CTrackingButton::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    return CButton::OnSetCursor(pWnd, nHitTest, message);
}

void CTrackingButton::OnPaint()
{
    // The size is settled before the base class paints, so the face is drawn at its final size.
    if (m_dwFaceStyle & TBF_AUTOSIZE) {
        CClientDC dc(this);
        CFont font;
        MakeFaceFont(font, &dc, m_strFaceName, m_nFontHeight, m_nFontWeight, m_bItalic, m_bUnderline, m_bStrikeOut,
                     m_bCustomFont);
        CFont* pOld = dc.SelectObject(&font);
        CString text;
        GetWindowText(text);
        const CSize content = ContentSize(&dc, text);
        dc.SelectObject(pOld);
        CRect rc;
        GetWindowRect(&rc);
        if (CWnd* pParent = GetParent())
            pParent->ScreenToClient(&rc);
        int dx = 0, dy = 0;
        if (m_dwFaceStyle & TBF_FIXED_LAYOUT) {
            // With a border the difference for a face of the button's own size is -1, which halves
            // to 0 below, so the button stays as it is.
            const int margin = (m_dwFaceStyle & TBF_BORDER_NONE) ? 0 : 1;
            dx = rc.Width() - margin - content.cx;
            dy = rc.Height() - margin - content.cy;
        } else {
            // Only grows (picture beside or above the text, and text faces).
            dx = std::min(0, static_cast<int>(rc.Width() - 5 - content.cx));
            dy = std::min(0, static_cast<int>(rc.Height() - 5 - content.cy));
        }
        if (dx != 0 || dy != 0) {
            // Half the difference goes to each side, so the button stays centred, and a negative
            // value enlarges it. A text button 60 wide with content 75 wide gives 60 - 5 - 75 =
            // -20, so it grows by 10 on both sides to 80.
            rc.DeflateRect(dx / 2, dy / 2);
            MoveButton(rc, FALSE);
        }
    }
    CButton::OnPaint();
}

void CTrackingButton::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != m_nBlinkTimer || !m_nBlinkTimer)
        return;
    m_bBlinkPhase = !m_bBlinkPhase;
    // The two phases take turns: one draws the outline straight onto the window, over the finished
    // face, and the next has the face repainted without it.
    if (m_bBlinkPhase) {
        CWindowDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        rc.DeflateRect(2, 2);
        CPen pen(PS_SOLID, m_nOutlineWidth, m_crOutline);
        CPen* pOld = dc.SelectObject(&pen);
        // The empty brush keeps Rectangle from filling the inside and covering the face.
        dc.SelectStockObject(NULL_BRUSH);
        dc.Rectangle(&rc);
        dc.SelectObject(pOld);
    } else {
        Invalidate(FALSE);
    }
}

void CTrackingButton::OnDestroy()
{
    // The timer is stopped while the window still exists, and clearing the number makes OnTimer
    // ignore a tick that comes late.
    if (m_nBlinkTimer)
        KillTimer(m_nBlinkTimer);
    m_nBlinkTimer = 0;
    CButton::OnDestroy();
}

void CTrackingButton::OnClose()
{
    m_pFaceFilm.reset();
    m_FaceBitmap.DeleteObject();
    m_DisabledFaceBitmap.DeleteObject();
    CButton::OnClose();
}
