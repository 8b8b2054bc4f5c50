/*
 * Draws and runs an owner-drawn button with an image, a caption and a tooltip. The window text
 * holds caption and tip, split at a newline, so a change of text also refreshes the tooltip. The
 * loaders fill m_images and m_palette; DrawItem lays out and paints from these, the look flags and
 * the state IsButtonEnabled gives. WindowProc drops input while the button is disabled and follows
 * the mouse for the flat look. SetFlatLook and SetFramedWhenFlat are refused until the style is
 * owner-drawn, and own enable mode needs an existing window.
 */
#include "foundation/ui/OXBitmapButton.h"

#include "foundation/ProfileTexts.h"
#include "foundation/ZyntraceClient.h"
#include "foundation/ui/EditToolTipDlg.h"
#include "foundation/ui/PaletteBitmap.h"
#include "platform/core/Position.h" // WinApp.h uses POSITION without including it
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Brush.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WindowApi.h"
#include "platform/resources/Resources.h"

#include <algorithm>
#include <vector>

namespace {

const char kButtonTextSection[] = "ButtonText";

// The margins are negative, so subtracting them adds room: an image 32 wide needs 32 - 2 * (-3) =
// 38. CalcLayout writes the same margins as plain numbers (3, 5, 6, 10), so change both together.
const CSize kImageMargin(-3, -3);
const CSize kTextMargin(-5, -6);
const CSize kFocusInset(-3, -3);
const CSize kPressedOffset(1, 1);
const CSize kHotOffset(-1, -1);
const CSize kFocusDot(6, 5);

// The user's own resource ids of the transparent look's cursors; the
// program carries none, so the standard cursor shows.
constexpr UINT kTransparentCursor = 23460;
constexpr UINT kTransparentDisabledCursor = 23461;

BYTE GrayLevel(BYTE r, BYTE g, BYTE b)
{
    // The weights add up to 255, so white stays 255. Pure red gives 77 and becomes 128; pure blue
    // gives 25 and becomes 0.
    const int lum = (77 * r + 153 * g + 25 * b) / 255;
    if (lum < 64)
        return 0;
    if (lum < 160)
        return 128;
    if (lum < 224)
        return 192;
    return 255;
}

// A packed DIB as a resource holds it: header, colour table, pixels. The
// header and table are read from an aligned copy: an icon's image may lie at
// any offset of its resource.
struct PackedDib {
    // Points into the resource and is not owned; only the header and table are copied, into info.
    const BYTE* bytes = nullptr;
    size_t size = 0;
    CDibInfoCopy info;
    int colors = 0; // entries of the colour table; 0 above 8 bits per pixel

    bool Take(const BYTE* p, size_t n)
    {
        if (!info.Take(p, n))
            return false;
        const BITMAPINFOHEADER& header = info.Header();
        bytes = p;
        size = n;
        colors = 0;
        if (header.biBitCount <= 8) {
            // One entry for each value a pixel can have: 4 bits give 16, 8 bits give 256.
            colors = 1 << header.biBitCount;
            // A table the header says is shorter ends there: what follows
            // are pixels, not colours.
            if (header.biClrUsed != 0 && header.biClrUsed < static_cast<DWORD>(colors))
                colors = static_cast<int>(header.biClrUsed);
        }
        // Header and table must fit in the n bytes, since MakeGrayCopy steps over both to reach
        // the pixels. The length of the pixel rows is not checked here.
        return header.biSize + 4u * static_cast<size_t>(colors) <= n;
    }
    const RGBQUAD* Table() const { return info.Table(); }
};

// The packed DIB of a resource (RT_BITMAP: the DIB itself; RT_GROUP_ICON:
// the first image listed in the icon file).
bool FindDib(UINT nId, LPCTSTR lpType, PackedDib& dib)
{
    HMODULE hModule = BrevalResourceModule();
    HRSRC hRes = ::FindResource(hModule, MAKEINTRESOURCE(nId), lpType);
    if (!hRes)
        return false;
    const BYTE* p = static_cast<const BYTE*>(::LockResource(::LoadResource(hModule, hRes)));
    const size_t n = ::SizeofResource(hModule, hRes);
    if (!p)
        return false;
    if (lpType != RT_GROUP_ICON)
        return dib.Take(p, n);
    // ICONDIR (6 bytes) and the first ICONDIRENTRY (16 bytes): the image's
    // size and offset in its last eight bytes.
    if (n < 22 || p[2] != 1 || p[4] == 0)
        return false;
    // Both fields are little-endian and are put together byte by byte, so they need no alignment.
    const size_t bytes = p[14] | (p[15] << 8) | (static_cast<size_t>(p[16]) << 16) | (static_cast<size_t>(p[17]) << 24);
    const size_t offset = p[18] | (p[19] << 8) | (static_cast<size_t>(p[20]) << 16) | (static_cast<size_t>(p[21]) << 24);
    // Comparing with n - offset, once offset is known to be below n, avoids the overflow that
    // offset + bytes could have.
    if (offset >= n || bytes > n - offset)
        return false;
    return dib.Take(p + offset, bytes); // a PNG image has no DIB header and fails here
}

// The palette of a colour table (2^bitcount entries, flags 0); none above 8
// bits per pixel.
void MakePalette(const PackedDib& dib, CPalette& palette)
{
    // The old palette goes first, so a DIB without a colour table leaves an empty one, which
    // ApplyPalette and RealizeOwnPalette take as none.
    palette.DeleteObject();
    if (dib.colors == 0)
        return;
    // LOGPALETTE already contains one entry, so the buffer has room for one more than is used.
    std::vector<BYTE> raw(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * static_cast<size_t>(dib.colors));
    auto* pal = reinterpret_cast<LOGPALETTE*>(raw.data());
    pal->palVersion = 0x300;
    pal->palNumEntries = static_cast<WORD>(dib.colors);
    const RGBQUAD* table = dib.Table();
    for (int i = 0; i < dib.colors; ++i)
        pal->palPalEntry[i] = PALETTEENTRY{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
    palette.CreatePalette(pal);
}

// The gray copy of a DIB of at most 8 bits per pixel: every table entry but
// one equal to the mask colour becomes its gray level. An icon's image
// holds its colour rows and its mask (twice the height): only the colour
// rows make the copy. FALSE (no copy) above 8 bits per pixel.
bool MakeGrayCopy(const PackedDib& dib, COLORREF crMask, bool bIcon, CBitmap& copy)
{
    if (dib.colors == 0)
        return false;
    // The copy is changed, not the caller's DIB, whose table stays in colour.
    CDibInfoCopy info = dib.info;
    BITMAPINFOHEADER* header = &info.Header();
    RGBQUAD* table = info.Table();
    for (int i = 0; i < dib.colors; ++i) {
        RGBQUAD& q = table[i];
        // The mask colour is kept as it is so that the image list can still find it when the gray
        // copy is added with the same crMask. A crMask of -1 means no mask colour, and every entry
        // is turned gray.
        if (crMask != static_cast<COLORREF>(-1) && RGB(q.rgbRed, q.rgbGreen, q.rgbBlue) == crMask)
            continue;
        q.rgbRed = q.rgbGreen = q.rgbBlue = GrayLevel(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    // A 32 by 32 icon has a height of 64 in its header; halved to 32, it covers the colour rows,
    // which are stored before the mask.
    if (bIcon)
        header->biHeight /= 2;
    // The pixels start right after the header and the table entries in use: with a 40-byte header
    // and 16 colours, at byte 40 + 64 = 104.
    const BYTE* bits = dib.bytes + header->biSize + 4u * static_cast<size_t>(dib.colors);
    CClientDC screen(nullptr);
    HBITMAP hBitmap = ::CreateDIBitmap(screen.GetSafeHdc(), header, CBM_INIT, bits, info.Info(), DIB_RGB_COLORS);
    return hBitmap && copy.Attach(hBitmap);
}

// Frees the bitmaps GetIconInfo made.
void FreeIconBitmaps(ICONINFO& info)
{
    if (info.hbmMask)
        ::DeleteObject(info.hbmMask);
    if (info.hbmColor)
        ::DeleteObject(info.hbmColor);
}

// The size of the list's images; 0 by 0 when it has none.
CSize ImageSize(const CImageList& images)
{
    int cx = 0, cy = 0;
    if (images.GetSafeHandle() && images.GetImageCount() > 0)
        images.GetIconSize(&cx, &cy);
    return CSize(cx, cy);
}

// The cursor of a resource id (0: none) into the id and handle a look
// keeps; FALSE, leaving both, when the cursor cannot be loaded.
BOOL LoadCursorInto(UINT nID, UINT& nKeptId, HCURSOR& hKept)
{
    // Id 0 skips the loading and stores a null handle, which makes WindowProc leave the cursor to
    // the base class.
    HCURSOR h = nullptr;
    if (nID != 0) {
        CWinApp* pApp = AfxGetApp();
        h = pApp ? pApp->LoadCursor(nID) : nullptr;
        if (!h)
            return FALSE;
    }
    nKeptId = nID;
    hKept = h;
    return TRUE;
}

// The icon an image of the list makes, drawn with the disabled effect on
// the button face colour and joined with the image's own mask.
HICON MakeDisabledIcon(CImageList& images, int nImage, COLORREF crFace)
{
    int cx = 0, cy = 0;
    images.GetIconSize(&cx, &cy);
    HICON hNormal = images.ExtractIcon(nImage);
    if (!hNormal || cx <= 0 || cy <= 0)
        return nullptr;
    ICONINFO info{};
    HICON hDisabled = nullptr;
    if (::GetIconInfo(hNormal, &info)) {
        CClientDC screen(nullptr);
        CDC dc;
        CBitmap picture;
        if (dc.CreateCompatibleDC(&screen) && picture.CreateCompatibleBitmap(&screen, cx, cy)) {
            CBitmap* pOld = dc.SelectObject(&picture);
            // The face colour is painted first because DrawState leaves the icon's transparent
            // pixels untouched.
            dc.FillSolidRect(0, 0, cx, cy, crFace);
            dc.DrawState(CPoint(0, 0), CSize(cx, cy), hNormal, DST_ICON | DSS_DISABLED);
            // The bitmap must be out of the device context before CreateIconIndirect reads it.
            dc.SelectObject(pOld);
            // CreateIconIndirect copies both bitmaps, so picture and those in info can be freed
            // afterwards. The caller owns the icon returned and must destroy it.
            ICONINFO joined{TRUE, 0, 0, info.hbmMask, static_cast<HBITMAP>(picture)};
            hDisabled = ::CreateIconIndirect(&joined);
        }
        FreeIconBitmaps(info);
    }
    ::DestroyIcon(hNormal);
    return hDisabled;
}

} // namespace

COXBitmapButton::COXBitmapButton() : m_crButtonFace(::GetSysColor(COLOR_BTNFACE))
{
}

COXBitmapButton::~COXBitmapButton()
{
    // The tooltip window is destroyed here while both objects are still whole.
    if (m_tips.GetSafeHwnd())
        m_tips.DestroyWindow();
}

// ---- Texts ---------------------------------------------------------------

CString COXBitmapButton::GetTextField(const CString& strText, int nField)
{
    // Skips nField newlines, then takes the text up to the next one or the end. In "Save\nStore
    // the file" field 1 starts at 5 and gives "Store the file"; a field past the last one gives an
    // empty string.
    int start = 0;
    for (int i = 0; i < nField; ++i) {
        const int nl = strText.Find('\n', start);
        if (nl < 0)
            return CString();
        start = nl + 1;
    }
    const int end = strText.Find('\n', start);
    return end < 0 ? strText.Mid(start) : strText.Mid(start, end - start);
}

CString COXBitmapButton::GetCaption() const
{
    CString text;
    if (GetSafeHwnd())
        GetWindowText(text);
    return GetTextField(text, 0);
}

void COXBitmapButton::SetCaption(const CString& strCaption)
{
    // The tip is read before the text is replaced, as both live in the same string. Without a tip
    // no newline is written.
    const CString tip = GetTipText();
    SetWindowText(tip.IsEmpty() ? strCaption : strCaption + "\n" + tip);
}

CString COXBitmapButton::GetTipText() const
{
    CString text;
    if (GetSafeHwnd())
        GetWindowText(text);
    return GetTextField(text, 1);
}

void COXBitmapButton::SetTipText(const CString& strTip)
{
    // The mirror of SetCaption: keeps the caption and replaces what follows the newline.
    // SetWindowText sends WM_SETTEXT, through which WindowProc calls UpdateTool.
    const CString caption = GetCaption();
    SetWindowText(strTip.IsEmpty() ? caption : caption + "\n" + strTip);
}

void COXBitmapButton::ReadProfileCaption()
{
    if (!GetSafeHwnd())
        return;
    // The control id is the key, so buttons with the same id share one stored caption. An empty
    // entry leaves the present caption and the flag alone.
    const CString text = GetProfileText(kButtonTextSection, static_cast<UINT>(GetDlgCtrlID()));
    if (!text.IsEmpty()) {
        SetCaption(text);
        // PaintCaption picks the text colour by this flag.
        m_bCaptionFromProfile = TRUE;
    }
}

void COXBitmapButton::PreSubclassWindow()
{
    // The stored caption is read once the base class has done its part. Without a window handle
    // ReadProfileCaption does nothing.
    CButton::PreSubclassWindow();
    ReadProfileCaption();
}

void COXBitmapButton::OnRButtonDown(UINT nFlags, CPoint point)
{
    CButton::OnRButtonDown(nFlags, point);
    const UINT nId = static_cast<UINT>(GetDlgCtrlID());
    CEditToolTipDlg dlg(nullptr);
    dlg.m_nNumber = nId;
    dlg.SetSection(kButtonTextSection);
    dlg.SetCaption("Edit Button Text");
    // The editor shows the stored caption (empty when none) and starts empty.
    dlg.SetCurrentText(GetProfileText(kButtonTextSection, nId));
    // The new caption is read back from the profile, not from the dialog. Unlike in
    // ReadProfileCaption, an empty text is applied too and clears the caption.
    if (dlg.DoModal() == IDOK) {
        SetCaption(GetProfileText(kButtonTextSection, nId));
        m_bCaptionFromProfile = TRUE;
        Invalidate();
    }
}

// ---- Images --------------------------------------------------------------

BOOL COXBitmapButton::LoadFromBitmap(UINT nIDBitmap, BOOL bResize, COLORREF crMask)
{
    // The old images and palette go before anything is loaded, so a failed load leaves the button
    // without an image.
    m_images.DeleteImageList();
    m_palette.DeleteObject();
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(nIDBitmap))
        return FALSE;
    BITMAP bm{};
    bitmap.GetBitmap(&bm);
    PackedDib dib;
    // The bitmap is looked up a second time as raw bytes, because the colour table is needed for
    // the palette and the gray copy. If that fails, the picture is still used without them.
    const bool haveDib = FindDib(nIDBitmap, RT_BITMAP, dib);
    if (haveDib)
        MakePalette(dib, m_palette);
    const bool masked = crMask != static_cast<COLORREF>(-1);
    // The list takes its image size from the bitmap, so one bitmap is one image. The mask is made
    // only when a mask colour is given.
    if (!m_images.Create(bm.bmWidth, bm.bmHeight, ILC_COLORDDB | (masked ? ILC_MASK : 0), 0, 5))
        return FALSE;
    // The source image goes in first: index 0 is also what GetImageIndex falls back to.
    m_images.Add(&bitmap, crMask);
    CBitmap gray;
    if (haveDib && MakeGrayCopy(dib, crMask, false, gray))
        m_images.Add(&gray, crMask);
    FinishImages(bResize);
    return TRUE;
}

BOOL COXBitmapButton::LoadFromIcon(UINT nIDIcon, BOOL bResize)
{
    m_images.DeleteImageList();
    m_palette.DeleteObject();
    CWinApp* pApp = AfxGetApp();
    HICON hIcon = pApp ? pApp->LoadIcon(nIDIcon) : nullptr;
    if (!hIcon)
        return FALSE;
    // The image size is that of the icon's colour bitmap.
    ICONINFO info{};
    BITMAP bm{};
    if (!::GetIconInfo(hIcon, &info))
        return FALSE;
    // An icon without a colour bitmap leaves bm at zero, which ends in FALSE below.
    if (info.hbmColor)
        CBitmap::FromHandle(info.hbmColor)->GetBitmap(&bm);
    HICON hGray = nullptr;
    PackedDib dib;
    if (FindDib(nIDIcon, RT_GROUP_ICON, dib)) {
        MakePalette(dib, m_palette);
        CBitmap gray;
        // No mask colour is passed, since the transparent parts come from the icon's own mask,
        // joined in the next step.
        if (bm.bmWidth > 0 && MakeGrayCopy(dib, static_cast<COLORREF>(-1), true, gray)) {
            ICONINFO joined{TRUE, 0, 0, info.hbmMask, static_cast<HBITMAP>(gray)};
            hGray = ::CreateIconIndirect(&joined);
        }
    }
    // The mask is used for the gray icon above, so the bitmaps are freed only now, and before the
    // returns below.
    FreeIconBitmaps(info);
    if (bm.bmWidth <= 0 || bm.bmHeight <= 0 || !m_images.Create(bm.bmWidth, bm.bmHeight, ILC_COLORDDB | ILC_MASK, 0, 5)) {
        if (hGray)
            ::DestroyIcon(hGray);
        return FALSE;
    }
    // The image list copies the icons it is given. The gray one was created here and is destroyed
    // after adding; the one from LoadIcon is shared and is left alone.
    m_images.Add(hIcon);
    if (hGray) {
        m_images.Add(hGray);
        ::DestroyIcon(hGray);
    }
    FinishImages(bResize);
    return TRUE;
}

void COXBitmapButton::FinishImages(BOOL bResize)
{
    // The disabled picture is drawn from image 0, so the loaders call this after adding their own
    // images. It is blended with the face colour known at that moment.
    if (HICON hDisabled = MakeDisabledIcon(m_images, 0, m_crButtonFace)) {
        m_images.Add(hDisabled);
        ::DestroyIcon(hDisabled);
    }
    if (bResize)
        FitToContent();
}

BOOL COXBitmapButton::SetIconAndCaption(UINT nIDIcon)
{
    BOOL bResult = TRUE;
    if (nIDIcon != 0) {
        // The button type is switched to owner-drawn before loading, while the other low style
        // bits are kept. From then on Windows asks DrawItem to paint.
        SendMessage(BM_SETSTYLE, (GetStyle() & 0xFF) | BS_OWNERDRAW, TRUE);
        // FALSE keeps the button at its present size. With icon id 0 the style and images stay as
        // they are and just the caption is read.
        bResult = LoadFromIcon(nIDIcon, FALSE);
    }
    ReadProfileCaption();
    return bResult;
}

int COXBitmapButton::GetImageIndex(UINT nState) const
{
    const int count = m_images.GetSafeHandle() ? m_images.GetImageCount() : 0;
    if (count <= 0)
        return -1;
    // The transparent look stays at index 0 in every state. Otherwise a disabled button asks for
    // 2, and a flat one that is neither hot nor pressed asks for 1. An index the list does not
    // reach becomes 0; an empty list gives -1 and nothing is drawn.
    int index = 0;
    if (!m_bTransparentLook && (nState & ODS_DISABLED))
        index = 2;
    else if (m_bFlatLook && !m_bTransparentLook && !m_bHot && !(nState & ODS_SELECTED))
        index = 1;
    return index < count ? index : 0;
}

// ---- Looks ---------------------------------------------------------------

BOOL COXBitmapButton::SetOwnerDrawnLook(BOOL& bLook, BOOL bValue)
{
    // The button type is in the low four bits. For other types DrawItem is not used, so the flag
    // is left alone and FALSE tells the caller; set the style before the look.
    if ((GetStyle() & 0x0F) != BS_OWNERDRAW)
        return FALSE;
    if (bLook != bValue) {
        bLook = bValue;
        Invalidate();
    }
    return TRUE;
}

BOOL COXBitmapButton::SetFlatLook(BOOL bFlat)
{
    return SetOwnerDrawnLook(m_bFlatLook, bFlat);
}

BOOL COXBitmapButton::SetFramedWhenFlat(BOOL bFramed)
{
    return SetOwnerDrawnLook(m_bFramedWhenFlat, bFramed);
}

void COXBitmapButton::SetTransparentLook(BOOL bTransparent)
{
    // Unlike the flat look, this is taken without checking the style. If a cursor cannot be
    // loaded, the one set before stays.
    m_bTransparentLook = bTransparent;
    SetNormalCursor(bTransparent ? kTransparentCursor : 0);
    SetDisabledCursor(bTransparent ? kTransparentDisabledCursor : 0);
    // In own enable mode the window stays enabled for Windows and keeps getting mouse messages, so
    // the disabled cursor can show. Turning the look off does not end that mode.
    if (bTransparent)
        SetOwnEnableMode(TRUE);
    if (GetSafeHwnd())
        Invalidate();
}

void COXBitmapButton::SetAlignmentBits(DWORD dwMask, DWORD dwAlign)
{
    // Bits of dwAlign outside the mask are dropped, so a wrong value cannot touch other styles.
    // Nothing is repainted when the alignment is already set.
    if ((GetStyle() & dwMask) != (dwAlign & dwMask)) {
        ModifyStyle(dwMask, dwAlign & dwMask);
        Invalidate();
    }
}

void COXBitmapButton::SetHorzAlignment(DWORD dwAlign)
{
    SetAlignmentBits(0x300, dwAlign);
}

void COXBitmapButton::SetVertAlignment(DWORD dwAlign)
{
    SetAlignmentBits(0xC00, dwAlign);
}

BOOL COXBitmapButton::SetNormalCursor(UINT nID)
{
    return LoadCursorInto(nID, m_nNormalCursorId, m_hNormalCursor);
}

BOOL COXBitmapButton::SetDisabledCursor(UINT nID)
{
    return LoadCursorInto(nID, m_nDisabledCursorId, m_hDisabledCursor);
}

// ---- Enabled state -------------------------------------------------------

void COXBitmapButton::SetOwnEnableMode(BOOL bOwn)
{
    // Without a window there is no state or style to take over, so the call is ignored and the
    // mode stays as it was.
    if (bOwn == m_bOwnEnableMode || !GetSafeHwnd())
        return;
    if (bOwn) {
        // The real state and tab stop are saved before the window is enabled for good; leaving the
        // mode puts them back.
        m_bOwnEnabled = CWnd::IsWindowEnabled();
        m_bHadTabStop = (GetStyle() & WS_TABSTOP) != 0;
        m_bOwnEnableMode = TRUE;
        CWnd::EnableWindow(TRUE);
        const BOOL state = m_bOwnEnabled;
        // The stored state is turned round first so that EnableWindow sees a change: it then sets
        // the tab stop and repaints even though the visible state is the same.
        m_bOwnEnabled = !state;
        EnableWindow(state);
    } else {
        // The flag is cleared before the real window takes over the state, so IsButtonEnabled asks
        // Windows again from here on.
        m_bOwnEnableMode = FALSE;
        if (m_bHadTabStop)
            ModifyStyle(0, WS_TABSTOP);
        CWnd::EnableWindow(m_bOwnEnabled);
    }
}

BOOL COXBitmapButton::IsButtonEnabled() const
{
    return m_bOwnEnableMode ? m_bOwnEnabled : CWnd::IsWindowEnabled();
}

BOOL COXBitmapButton::EnableWindow(BOOL bEnable)
{
    if (!m_bOwnEnableMode)
        return CWnd::EnableWindow(bEnable);
    // In own mode only the stored flag changes. As the window itself stays enabled, the tab stop
    // is removed while the flag is FALSE, or the Tab key would still stop here; a button that had
    // none to begin with gets none.
    const BOOL previous = m_bOwnEnabled;
    m_bOwnEnabled = bEnable;
    if (m_bHadTabStop)
        ModifyStyle(bEnable ? 0 : WS_TABSTOP, bEnable ? WS_TABSTOP : 0);
    if (previous != bEnable)
        Invalidate();
    return previous;
}

// ---- Fonts and sizes -----------------------------------------------------

CFont* COXBitmapButton::GetCaptionFont()
{
    // Returns m_fontCaption in either case, refreshed from the control's font. When the control
    // has no font it holds no handle, so callers test the handle before selecting it.
    CFont* pFont = GetSafeHwnd() ? GetFont() : nullptr;
    if (!pFont) {
        m_fontCaption.DeleteObject();
        return &m_fontCaption;
    }
    CopyCaptionFont(pFont);
    return &m_fontCaption;
}

BOOL COXBitmapButton::CopyCaptionFont(CFont* pFont)
{
    // After SetCaptionFont the control's font is m_fontCaption itself. Copying it again would
    // delete the font the control is using, so equal handles end the call.
    if (pFont->GetSafeHandle() == m_fontCaption.GetSafeHandle())
        return FALSE;
    LOGFONT lf{};
    pFont->GetLogFont(&lf);
    m_fontCaption.DeleteObject();
    m_fontCaption.CreateFontIndirect(&lf);
    return TRUE;
}

void COXBitmapButton::SetCaptionFont(CFont* pFont)
{
    // The control is given the private copy, so the caller keeps its own font and may delete it
    // afterwards.
    if (pFont && CopyCaptionFont(pFont))
        SetFont(&m_fontCaption, TRUE);
}

CSize COXBitmapButton::CaptionExtent(CDC* pDC, const CString& strCaption)
{
    if (strCaption.IsEmpty() || !pDC)
        return CSize(0, 0);
    CFont* pFont = GetCaptionFont();
    CFont* pOld = pFont->GetSafeHandle() ? pDC->SelectObject(pFont) : nullptr;
    CRect rc(0, 0, 0, 0);
    // DT_CALCRECT measures into rc and draws nothing.
    pDC->DrawText(strCaption, &rc, DT_SINGLELINE | DT_CALCRECT);
    if (pOld)
        pDC->SelectObject(pOld);
    return CSize(rc.Width(), rc.Height());
}

CSize COXBitmapButton::ComputeFitSize()
{
    // The caption sits below or above the image, so widths take the maximum and heights add up. An
    // image of 32 by 32 and a caption of 50 by 13 give boxes of 38 by 38 and 60 by 19, and a
    // button of 60 by 57.
    const CSize image = ImageSize(m_images);
    const CSize imageBox(image.cx - 2 * kImageMargin.cx, image.cy - 2 * kImageMargin.cy);
    CSize textBox(0, 0);
    const CString caption = GetCaption();
    if (!caption.IsEmpty() && GetSafeHwnd()) {
        CClientDC dc(this);
        const CSize t = CaptionExtent(&dc, caption);
        textBox = CSize(t.cx - 2 * kTextMargin.cx, t.cy - kTextMargin.cy);
    }
    return CSize(std::max(imageBox.cx, textBox.cx), imageBox.cy + textBox.cy);
}

void COXBitmapButton::FitToContent()
{
    if (!GetSafeHwnd())
        return;
    CRect rcOld;
    GetClientRect(&rcOld);
    const CSize size = ComputeFitSize();
    // Nothing is redrawn by this call, so the parent is told below to repaint. The null first
    // argument also makes the override of SetWindowPos send its notice.
    SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOMOVE | SWP_NOREDRAW | SWP_NOACTIVATE);
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    // Covers the larger of old and new size from the unmoved top left corner, so a button that
    // shrinks leaves no remains on the parent.
    CRect rcUnion(rcWindow.left, rcWindow.top, rcWindow.left + std::max<int>(rcOld.Width(), size.cx),
                  rcWindow.top + std::max<int>(rcOld.Height(), size.cy));
    if (CWnd* pParent = GetParent()) {
        pParent->ScreenToClient(&rcUnion);
        pParent->InvalidateRect(&rcUnion, TRUE);
    }
}

BOOL COXBitmapButton::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    const BOOL bResult = CWnd::SetWindowPos(pWndInsertAfter, x, y, cx, cy, nFlags);
    if (pWndInsertAfter == nullptr) {
        // Layouts that hold buttons (a question editor, say) re-flow.
        if (CWnd* pMain = AfxGetMainWnd(); pMain && pMain->GetSafeHwnd()) {
            COPYDATASTRUCT cds{};
            cds.dwData = COPYDATA_BUTTON_RESIZED;
            cds.cbData = 0;
            cds.lpData = nullptr;
            // The message is sent, not posted, so cds may live on the stack. It goes to all levels
            // below the main window, with this button's handle in wParam.
            pMain->SendMessageToDescendants(WM_COPYDATA, reinterpret_cast<WPARAM>(GetSafeHwnd()),
                                            reinterpret_cast<LPARAM>(&cds), TRUE, FALSE);
        }
    }
    return bResult;
}

// ---- Drawing -------------------------------------------------------------

void COXBitmapButton::CalcLayout(CDC* pDC, const CRect& rcButton, UINT nState, CRect& rcImage, CRect& rcText)
{
    // The caption takes its height first and the image gets the rest. In a centred button of 100
    // by 40 with a caption of 50 by 13 and an image of 32 by 32, the text box is 60 by 19. That
    // leaves 21, so the image is cut to 15 high; it lands at 34, 3 and the text at 25, 21.
    CSize avail(rcButton.Width(), rcButton.Height());
    CSize t = CaptionExtent(pDC, GetCaption());
    CSize textBox(0, 0);
    if (t.cx != 0 && t.cy != 0) {
        textBox = CSize(t.cx + 10, t.cy + 6);
        if (avail.cx < textBox.cx) {
            textBox.cx = avail.cx;
            t.cx = std::max<int>(0, textBox.cx - 10);
        }
        if (avail.cy < textBox.cy) {
            textBox.cy = avail.cy;
            t.cy = std::max<int>(0, textBox.cy - 6);
        }
        avail.cy -= textBox.cy;
    } else {
        t = CSize(0, 0);
    }
    CSize i = ImageSize(m_images);
    CSize imageBox(i.cx + 6, i.cy + 6);
    if (avail.cx < imageBox.cx) {
        imageBox.cx = std::max<int>(0, avail.cx);
        i.cx = std::max<int>(0, imageBox.cx - 6);
    }
    if (avail.cy < imageBox.cy) {
        imageBox.cy = std::max<int>(0, avail.cy);
        i.cy = std::max<int>(0, imageBox.cy - 6);
    }
    // These are the positions for left and top. Several cases below use only the width and height
    // of rcButton, so the rectangle must start at 0, 0, as the rcItem of an owner-drawn button
    // does.
    CPoint textPos(rcButton.left + 5, rcButton.top + 6);
    CPoint imagePos(rcButton.left + 3, rcButton.top + 3);
    const DWORD horz = GetHorzAlignment();
    if (horz == BS_RIGHT) {
        textPos.x = rcButton.Width() - textBox.cx + 5;
        imagePos.x = rcButton.Width() - imageBox.cx + 3;
    } else if (horz != BS_LEFT) {
        textPos.x = (rcButton.Width() - textBox.cx) / 2 + 5;
        imagePos.x = (rcButton.Width() - imageBox.cx) / 2 + 3;
    }
    const DWORD vert = GetVertAlignment();
    if (vert == BS_TOP) {
        textPos.y = rcButton.top + imageBox.cy;
    } else if (vert == BS_BOTTOM) {
        // At the bottom the order is reversed, with the caption above the image. For a height of
        // 80, an image 32 high and text 13 high, the image starts at 45 and the text at 29.
        imagePos.y = rcButton.Height() - i.cy - 3;
        textPos.y = imagePos.y - 3 - t.cy;
    } else {
        const int off = (rcButton.Height() - imageBox.cy - textBox.cy) / 2;
        imagePos.y = off + 3;
        textPos.y = off + imageBox.cy;
    }
    rcImage = CRect(imagePos, i);
    rcText = (t.cx == 0 && t.cy == 0) ? CRect(textPos, CSize(0, 0)) : CRect(textPos, t);
    // A pressed button moves its content one pixel right and down. In the transparent look a hot
    // one moves one pixel up and left instead, which stands in for the missing frame.
    if (nState & ODS_SELECTED) {
        rcImage.OffsetRect(kPressedOffset.cx, kPressedOffset.cy);
        rcText.OffsetRect(kPressedOffset.cx, kPressedOffset.cy);
    } else if (!(nState & ODS_DISABLED) && m_bTransparentLook && m_bHot) {
        rcImage.OffsetRect(kHotOffset.cx, kHotOffset.cy);
        rcText.OffsetRect(kHotOffset.cx, kHotOffset.cy);
    }
}

void COXBitmapButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (!lpDrawItemStruct)
        return;
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    if (!pDC)
        return;
    UINT nState = lpDrawItemStruct->itemState;
    // In own enable mode Windows reports the button as enabled, so the bit is set from
    // IsButtonEnabled and the painting methods can rely on nState.
    if (IsButtonEnabled())
        nState &= ~ODS_DISABLED;
    else
        nState |= ODS_DISABLED;
    const CRect rcButton(lpDrawItemStruct->rcItem);
    CRect rcImage, rcText;
    CalcLayout(pDC, rcButton, nState, rcImage, rcText);
    // The palette must be in place before anything is painted and is taken out last. The face goes
    // first, as it fills the whole rectangle.
    CPalette* pOldPalette = ApplyPalette(pDC);
    PaintFace(pDC, nState, rcButton);
    PaintImage(pDC, nState, rcImage);
    PaintCaption(pDC, nState, GetCaption(), rcText);
    if (nState & ODS_FOCUS)
        PaintFocus(pDC, nState, rcButton, rcImage);
    RevertPalette(pDC, pOldPalette);
}

CPalette* COXBitmapButton::ApplyPalette(CDC* pDC)
{
    if (!m_palette.GetSafeHandle())
        return nullptr;
    // TRUE selects it as a background palette, so the button does not take colours from the
    // foreground one.
    CPalette* pOld = pDC->SelectPalette(&m_palette, TRUE);
    pDC->RealizePalette();
    return pOld;
}

void COXBitmapButton::RevertPalette(CDC* pDC, CPalette* pOld)
{
    if (pOld)
        pDC->SelectPalette(pOld, TRUE);
}

// Realises the palette in the window's own device context; the number of
// entries that changed.
UINT COXBitmapButton::RealizeOwnPalette()
{
    if (!GetSafeHwnd() || !m_palette.GetSafeHandle())
        return 0;
    CClientDC dc(this);
    CPalette* pOld = dc.SelectPalette(&m_palette, TRUE);
    const UINT nChanged = dc.RealizePalette();
    if (pOld)
        dc.SelectPalette(pOld, TRUE);
    return nChanged;
}

void COXBitmapButton::PaintFace(CDC* pDC, UINT nState, const CRect& rcButton)
{
    CRect rc(rcButton);
    if (m_bTransparentLook)
        return; // the parent's background shows through
    if (nState & ODS_SELECTED) {
        // Pressed is tested first, so a flat button shows the pushed frame too. A flat button that
        // is idle or disabled has no raised frame unless m_bFramedWhenFlat is set.
        pDC->DrawFrameControl(&rc, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED);
    } else if (m_bFlatLook && (!m_bHot || (nState & ODS_DISABLED))) {
        if (m_bFramedWhenFlat)
            pDC->DrawFrameControl(&rc, DFC_BUTTON, DFCS_BUTTONPUSH);
        else
            pDC->FillSolidRect(&rc, m_crButtonFace);
    } else {
        pDC->DrawFrameControl(&rc, DFC_BUTTON, DFCS_BUTTONPUSH | ((nState & ODS_DISABLED) ? DFCS_INACTIVE : 0));
    }
}

void COXBitmapButton::PaintImage(CDC* pDC, UINT nState, const CRect& rcImage)
{
    const int index = GetImageIndex(nState);
    if (index < 0)
        return;
    // Only the corner of rcImage is used: where CalcLayout cut the size, the image is not scaled.
    m_images.Draw(pDC, index, rcImage.TopLeft(), ILD_TRANSPARENT);
}

void COXBitmapButton::PaintCaption(CDC* pDC, UINT nState, const CString& strCaption, const CRect& rcText)
{
    if (strCaption.IsEmpty())
        return;
    CFont* pFont = GetCaptionFont();
    CFont* pOldFont = pFont->GetSafeHandle() ? pDC->SelectObject(pFont) : nullptr;
    const COLORREF crOld =
        pDC->SetTextColor(m_bCaptionFromProfile ? RGB(0, 0, 128) : RGB(0, 128, 0));
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    CRect rc(rcText);
    if (!m_bTransparentLook && (nState & ODS_DISABLED)) {
        // Gray text without the mnemonic marks.
        CString plain;
        for (int i = 0; i < strCaption.GetLength(); ++i) {
            // Drops a single mark, so "E&xit" becomes "Exit"; a mark at the very end is dropped as
            // well.
            if (strCaption[i] == '&') {
                if (i + 1 < strCaption.GetLength() && strCaption[i + 1] == '&')
                    plain += '&', ++i;
                continue;
            }
            plain += strCaption[i];
        }
        pDC->SetTextColor(::GetSysColor(COLOR_GRAYTEXT));
        pDC->DrawText(plain, &rc, DT_SINGLELINE);
    } else {
        pDC->DrawText(strCaption, &rc, DT_SINGLELINE);
    }
    pDC->SetBkMode(oldMode);
    pDC->SetTextColor(crOld);
    if (pOldFont)
        pDC->SelectObject(pOldFont);
}

void COXBitmapButton::PaintFocus(CDC* pDC, UINT nState, const CRect& rcButton, const CRect& rcImage)
{
    if (m_bTransparentLook) {
        CRect rc(rcImage);
        // Leaves a dot in the middle of the image: a picture of 32 by 32 loses 13 on each side,
        // which gives 6 by 6.
        rc.DeflateRect((rc.Width() - kFocusDot.cx) / 2, (rc.Height() - kFocusDot.cy) / 2);
        CGdiObject* pOldPen = pDC->SelectStockObject(BLACK_PEN);
        // The empty brush keeps the picture visible inside the ring.
        CGdiObject* pOldBrush = pDC->SelectStockObject(NULL_BRUSH);
        pDC->Ellipse(&rc);
        if (pOldPen)
            pDC->SelectObject(pOldPen);
        if (pOldBrush)
            pDC->SelectObject(pOldBrush);
        return;
    }
    CRect rc(rcButton);
    // The inset is negative, so inflating shrinks the rectangle by 3 on each side.
    rc.InflateRect(kFocusInset.cx, kFocusInset.cy);
    if (nState & ODS_SELECTED)
        rc.OffsetRect(kPressedOffset.cx, kPressedOffset.cy);
    pDC->DrawFocusRect(&rc);
    if (!m_bFlatLook) {
        CRect frame(rcButton);
        pDC->FrameRect(&frame, CBrush::FromHandle(static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH))));
    }
}

// ---- Messages ------------------------------------------------------------

BOOL COXBitmapButton::EnableTips(BOOL bEnable)
{
    // Turning tips off destroys the control and turning them on creates it again. The tip text is
    // kept in the window text, so it is not lost.
    if (!bEnable) {
        if (m_tips.GetSafeHwnd())
            m_tips.DestroyWindow();
        return TRUE;
    }
    if (!m_tips.GetSafeHwnd()) {
        if (!m_tips.Create(this, 0))
            return FALSE;
    }
    m_tips.Activate(TRUE);
    UpdateTool();
    return TRUE;
}

void COXBitmapButton::UpdateTool()
{
    if (!m_tips.GetSafeHwnd())
        return;
    const CString tip = GetTipText();
    // The old tool is removed before adding, so calling this again does not register the button
    // twice. An empty tip leaves no tool.
    m_tips.DelTool(this);
    if (!tip.IsEmpty())
        m_tips.AddTool(this, tip);
}

BOOL COXBitmapButton::PreTranslateMessage(MSG* pMsg)
{
    // The tip control learns of the mouse only through RelayEvent, which has to happen before the
    // message is dispatched. Two codes inside the range are left out.
    if (m_tips.GetSafeHwnd() && pMsg && pMsg->message >= 0x200 && pMsg->message <= 0x208 &&
        pMsg->message != 0x203 && pMsg->message != 0x206)
        m_tips.RelayEvent(pMsg);
    return CButton::PreTranslateMessage(pMsg);
}

void COXBitmapButton::TrackHover(CPoint ptScreen)
{
    if (!m_bFlatLook)
        return;
    CRect rc;
    GetWindowRect(&rc);
    if (rc.PtInRect(ptScreen)) {
        // While hot, the button holds the capture so that moves outside it still arrive and the
        // end of hovering is noticed. With the left button down the base class has the capture
        // already.
        if (!m_bLeftButtonHeld)
            SetCapture();
        if (!m_bHot) {
            // Entering the button also gives it the focus, but just once, when it turns hot.
            SetFocus();
            Invalidate();
        }
        m_bHot = TRUE;
    } else {
        if (GetCapture() == this)
            ::ReleaseCapture();
        if (m_bHot)
            Invalidate();
        m_bHot = FALSE;
    }
}

void COXBitmapButton::CheckHover()
{
    // Run after the base class has handled a message that may have released the capture. Without
    // capture the leaving mouse would go unseen, so the hot state is dropped. The posted message
    // then looks at the real cursor position and makes the button hot again if it is still inside.
    if (m_bFlatLook && m_bHot && GetCapture() != this) {
        m_bHot = FALSE;
        Invalidate();
        PostMessage(WM_CHECK_HOVER, 0, 0);
    }
}

LRESULT COXBitmapButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Own enable mode keeps the window open to input, so a disabled button has to swallow mouse
    // and key messages here. The right button is not in the list.
    const bool enabled = IsButtonEnabled() != FALSE;
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_KILLFOCUS:
    case WM_MBUTTONUP:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        if (!enabled)
            return 0;
        break;
    default:
        break;
    }
    switch (message) {
    case WM_SETCURSOR:
        if (enabled && m_hNormalCursor) {
            ::SetCursor(m_hNormalCursor);
            return TRUE;
        }
        if (!enabled && m_hDisabledCursor) {
            ::SetCursor(m_hDisabledCursor);
            return TRUE;
        }
        break;
    case WM_SETTEXT: {
        const LRESULT r = CButton::WindowProc(message, wParam, lParam);
        // Comes after the base class has stored the text, because UpdateTool reads the tip from
        // the window.
        UpdateTool();
        return r;
    }
    case WM_MOUSEMOVE: {
        const LRESULT r = CButton::WindowProc(message, wParam, lParam);
        // With the capture held, positions left of or above the button are negative; the cast to
        // short keeps the sign, so 0xFFFB is -5 and not 65531.
        CPoint pt(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        ClientToScreen(&pt);
        TrackHover(pt);
        return r;
    }
    case WM_CHECK_HOVER: {
        CPoint pt;
        ::GetCursorPos(&pt);
        TrackHover(pt);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        g_Zyntrace.Printf("COXBitmapButton::OnLButtonDown(();");
        const LRESULT r = CButton::WindowProc(message, wParam, lParam);
        // Set after the base class has taken the capture, so that TrackHover leaves it alone until
        // the button is released.
        m_bLeftButtonHeld = TRUE;
        CheckHover();
        return r;
    }
    case WM_LBUTTONUP: {
        g_Zyntrace.Printf("COXBitmapButton::OnLButtonUp(();");
        const LRESULT r = CButton::WindowProc(message, wParam, lParam);
        // Cleared before CheckHover, so the check it posts can take the capture again.
        m_bLeftButtonHeld = FALSE;
        CheckHover();
        return r;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_KILLFOCUS:
    case WM_MBUTTONUP:
    case WM_ENABLE: {
        const LRESULT r = CButton::WindowProc(message, wParam, lParam);
        CheckHover();
        return r;
    }
    case WM_QUERYNEWPALETTE:
        RealizeOwnPalette();
        return TRUE;
    case WM_PALETTECHANGED:
        // Repaints only if realising changed entries; otherwise the colours on screen still fit.
        if (RealizeOwnPalette() != 0)
            Invalidate();
        return 0;
    case WM_SYSCOLORCHANGE: {
        const LRESULT r = CButton::WindowProc(message, wParam, lParam);
        // The face colour is kept in a member for PaintFace and FinishImages, so it has to be
        // fetched again before the repaint.
        m_crButtonFace = ::GetSysColor(COLOR_BTNFACE);
        Invalidate();
        return r;
    }
    default:
        break;
    }
    return CButton::WindowProc(message, wParam, lParam);
}
