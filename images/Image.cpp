/*
 * Shows one picture or film in a child window of a page and lets an author move, resize and edit
 * it. LoadImageFile picks a reader by the file's extension; the reader keeps the decoded picture,
 * and the picture's size is set beside it. Painting and the coordinate mapping both start from
 * that size and the client area, and hot spots and markers, kept in picture pixels, go through the
 * mapping. Actions, transitions, editors, the chooser, the animator and the film player are
 * reached through program-wide slots that stay empty until set. FreeImage has to come before a
 * second load of nearly every kind, as a reader still held keeps the new file from being loaded.
 */
#include "images/Image.h"

#include "foundation/ui/EditingMarks.h"
#include "foundation/ui/AppMessageBox.h"
#include "foundation/ui/WindowHelpers.h"
#include "images/Dib.h"
#include "images/DibPalette.h"
#include "images/Gif.h"
#include "images/Jpeg.h"
#include "images/MetaFileImage.h"
#include "images/PackedDib.h"
#include "images/Pcx.h"
#include "images/Plt.h"
#include "images/PictureBudget.h"
#include "images/PictureProblems.h"
#include "images/Png.h"
#include "images/TextMarkerWindow.h"
#include "images/Tiff.h"
#include "platform/core/GlobalMemory.h"
#include "platform/core/Path.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Palette.h"
#include "platform/gdi/Pen.h"
#include "platform/media/MediaDevice.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WindowApi.h"
#include "resources/ids/Cursors.h"
#include "resources/ids/ImageMenu.h"
#include "store/AppFile.h"
#include "store/PmtSubFile.h"
#include "store/Trace.h"
#include "store/model/Page.h"
#include "store/model/PageElement.h"
#include "store/model/PageHost.h"
#include "store/ui/ChunkListDlg.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

IMPLEMENT_DYNAMIC(CImage, CWnd)

namespace {

// The slots are statics inside functions, so each is constructed at its first use and a setter may
// run before this file's own globals are initialised. A slot starts empty, and its users test it
// before calling it.
CImage::ActionRunner& ActionRunnerSlot()
{
    static CImage::ActionRunner runner;
    return runner;
}
CImage::TransitionRunner& TransitionRunnerSlot()
{
    static CImage::TransitionRunner runner;
    return runner;
}
CImage::EditorRunner& HotspotEditorSlot()
{
    static CImage::EditorRunner editor;
    return editor;
}
CImage::EditorRunner& MarkerEditorSlot()
{
    static CImage::EditorRunner editor;
    return editor;
}
CImage::ChooserRunner& ChooserSlot()
{
    static CImage::ChooserRunner chooser;
    return chooser;
}
CImage::TransitionEditor& TransitionEditorSlot()
{
    static CImage::TransitionEditor editor;
    return editor;
}
CImage::AnimatorFactory& AnimatorFactorySlot()
{
    static CImage::AnimatorFactory factory;
    return factory;
}
CImage::FilmFactory& FilmFactorySlot()
{
    static CImage::FilmFactory factory;
    return factory;
}

// A Writer-mode press allows one automatic resize.
BOOL g_bResized = FALSE;
// Re-entry guard of the blinking command, shared by all image elements.
int g_nBlinkDepth = 0;

// Floor division (the mapping meets negative window coordinates in the
// centring gaps).
long long FloorDiv(long long a, long long b)
{
    long long q = a / b;
    // C++ division cuts toward zero, so a quotient with a remainder and operands of unlike sign is
    // one too high for a floor: -7 / 2 gives -3 and is lowered to -4, while 7 / 2 stays 3.
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// The picture pixel p whose drawn position floor(p * num / den) + off is
// the last one not beyond the window coordinate x: the inverse of the
// forward mapping, exact wherever the forward mapping is one to one.
int Unscale(int x, int off, long long num, long long den)
{
    // With no usable scale only the offset is undone, which also keeps the division below from a
    // zero divisor. Worked at double size (num 2, den 1, off 0): x = 5 gives (6 * 1 - 1) / 2 = 2,
    // whose pixel is drawn at 4 and 5. At half size (num 1, den 2) x = 3 gives 7, the last pixel
    // drawn there.
    if (num <= 0 || den <= 0)
        return x - off;
    return static_cast<int>(FloorDiv((static_cast<long long>(x - off) + 1) * den - 1, num));
}

// The result keeps its dot, is in capitals and has at most four characters, so "plan.tiff" gives
// ".TIF" and is read as a TIFF. It is empty for a name without an extension.
CString UpperExtension(const CString& path)
{
    // The extension from the last dot after the last separator.
    const int nSlash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    const int nDot = path.ReverseFind('.');
    // A dot before the last separator belongs to a folder: "a.b\file" has no extension.
    if (nDot < 0 || nDot < nSlash)
        return CString();
    CString ext = path.Mid(nDot);
    ext.MakeUpper();
    return ext.Left(4);
}

// A name the element plays as a film (the old animation formats included,
// so that their pictures are offered films too).
BOOL IsFilmFileName(const CString& path)
{
    if (platform::IsFilmName(path))
        return TRUE;
    const CString ext = UpperExtension(path);
    return ext == ".FLI" || ext == ".FLC";
}

} // namespace

// Each of these setters takes its argument by value, swaps it into the slot and returns what the
// slot held before, so a caller can put the former one back later. Passing an empty one switches
// the feature off for every image element.
CImage::ActionRunner CImage::SetActionRunner(ActionRunner runner)
{
    std::swap(ActionRunnerSlot(), runner);
    return runner;
}
CImage::TransitionRunner CImage::SetTransitionRunner(TransitionRunner runner)
{
    std::swap(TransitionRunnerSlot(), runner);
    return runner;
}
CImage::EditorRunner CImage::SetHotspotEditor(EditorRunner editor)
{
    std::swap(HotspotEditorSlot(), editor);
    return editor;
}
CImage::EditorRunner CImage::SetMarkerEditor(EditorRunner editor)
{
    std::swap(MarkerEditorSlot(), editor);
    return editor;
}
CImage::ChooserRunner CImage::SetChooser(ChooserRunner chooser)
{
    std::swap(ChooserSlot(), chooser);
    return chooser;
}

CImage::TransitionEditor CImage::SetTransitionEditor(TransitionEditor editor)
{
    std::swap(TransitionEditorSlot(), editor);
    return editor;
}

CImage::AnimatorFactory CImage::SetAnimatorFactory(AnimatorFactory factory)
{
    std::swap(AnimatorFactorySlot(), factory);
    return factory;
}

CImage::FilmFactory CImage::SetFilmFactory(FilmFactory factory)
{
    std::swap(FilmFactorySlot(), factory);
    return factory;
}

CImage::CImage(CWnd* pOwner) : m_pOwner(pOwner)
{
    m_Record.SetName("IMAGE");
    m_Record.SetTypeId(IMAGE_RECORD_TYPE_ID);
}

// The picture is freed while the window still exists, because KillTimer needs its handle.
// Destroying the window leads to OnDestroy and so to FreeImage again; the second pass finds null
// pointers and a charge of zero.
CImage::~CImage()
{
    FreeImage();
    m_markers.DeleteWindows();
    if (GetSafeHwnd())
        DestroyWindow();
}

// m_bCreated is set before the window is made, so a load that starts during creation may already
// start timers. The animator is made only once there is a window for it to work on.
BOOL CImage::Create(DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID)
{
    m_nControlId = nID;
    m_pOwner = pParent;
    m_rcCreate = rect;
    m_bCreated = TRUE;
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    // The tracker's rectangle is the window less one pixel at the left and top and two at the
    // right and bottom: a window of 100 x 80 gives (1, 1, 98, 78). OnLButtonDown adds the same
    // amounts back after tracking, so the two must change together.
    m_tracker.SetTrackerRect(1, 1, w - 2, h - 2);
    m_tracker.m_nHandleSize *= 2;
    m_tracker.m_nStyle = CElementTracker::resizeInside;
    if (CWinApp* pApp = AfxGetApp())
        m_hDefineCursor = pApp->LoadCursor(IDC_CURSOR_PLACE);
    const BOOL bCreated = CWnd::Create(nullptr, "", dwStyle, rect, pParent, nID);
    if (bCreated && AnimatorFactorySlot())
        m_pAnimator = AnimatorFactorySlot()(*this);
    return bCreated;
}

// On a page the host decides the mode; the element's own flag counts only where there is no host,
// as in a dialog.
BOOL CImage::IsReaderMode() const
{
    return m_pHost ? m_pHost->IsReaderMode() : m_bReaderMode;
}

// ---------------------------------------------------------------------------
// Record

BOOL CImage::UpdateDataChunk(int nDirection)
{
    // Direction 1 writes the members into the record; any other value reads the record into the
    // members. A value added to one half needs its counterpart in the other, or it is lost between
    // saving and opening.
    CDataChunk& r = m_Record;
    if (nDirection == 1) {
        m_effects.Save(r);
        // The live window is the source of position and size, in the parent's coordinates. Without
        // a window the members keep the values last read or set, and those are written.
        if (GetSafeHwnd()) {
            const CRect rc = WindowRectInParent(*this);
            m_nX = rc.left;
            m_nY = rc.top;
            m_nWidth = rc.Width();
            m_nHeight = rc.Height();
        }
        const int ints[][2] = {{0, m_nX},
                               {1, m_nY},
                               {2, m_nWidth},
                               {3, m_nHeight},
                               {IMAGE_VAR_ATTRIBUTE4, m_nAttribute4},
                               {IMAGE_VAR_MARGIN, m_nMargin},
                               {IMAGE_VAR_STRETCH_MODE, m_nStretchMode},
                               {IMAGE_VAR_STRETCH_TO_FIT, m_bStretchToFit},
                               {IMAGE_VAR_CENTER, m_bCenter},
                               {IMAGE_VAR_ASPECT, m_bMaintainAspect},
                               {IMAGE_VAR_TILE, m_bTile},
                               {IMAGE_VAR_AUTO_DISPLAY, m_bAutoDisplay},
                               {IMAGE_VAR_AUTO_RESIZE, m_bAutoResize},
                               {IMAGE_VAR_PLAY_CONTINUOUSLY, m_bPlayContinuously}};
        for (const auto& v : ints)
            r.SetInt(v[0], v[1]);
        r.SetString(IMAGE_VAR_FILE, m_strFileName);
        std::unique_ptr<BYTE[]> block(m_hotspots.Pack());
        if (block)
            r.SetCharArray(IMAGE_VAR_HOTSPOTS, m_hotspots.GetPackedSize(), block.get());
        m_markers.UpdateDataChunk(1, &r);
        return TRUE;
    }
    m_effects.Load(r);
    r.GetInt(0, m_nX);
    r.GetInt(1, m_nY);
    r.GetInt(2, m_nWidth);
    r.GetInt(3, m_nHeight);
    r.GetInt(IMAGE_VAR_ATTRIBUTE4, m_nAttribute4);
    r.GetInt(IMAGE_VAR_MARGIN, m_nMargin);
    m_nMargin = HeldElementSize(m_nMargin);
    r.GetInt(IMAGE_VAR_STRETCH_MODE, m_nStretchMode);
    r.GetInt(IMAGE_VAR_STRETCH_TO_FIT, m_bStretchToFit);
    r.GetInt(IMAGE_VAR_CENTER, m_bCenter);
    r.GetInt(IMAGE_VAR_ASPECT, m_bMaintainAspect);
    r.GetInt(IMAGE_VAR_TILE, m_bTile);
    r.GetInt(IMAGE_VAR_AUTO_DISPLAY, m_bAutoDisplay);
    r.GetInt(IMAGE_VAR_PLAY_CONTINUOUSLY, m_bPlayContinuously);
    r.GetInt(IMAGE_VAR_AUTO_RESIZE, m_bAutoResize);
    // Emptied first, so that a record without a file entry cannot leave the name of the former
    // picture standing.
    m_strFileName.Empty();
    r.LookupString(IMAGE_VAR_FILE, m_strFileName);
    int nLength = 0;
    const void* pBlock = nullptr;
    if (r.GetCharArray(IMAGE_VAR_HOTSPOTS, &nLength, &pBlock) && pBlock)
        m_hotspots.Unpack(static_cast<const BYTE*>(pBlock), nLength);
    // The marker array holds the pointers to the marker windows, so the windows go before the
    // array is filled from the record. The loaded markers have no windows until
    // CreateMarkerWindows runs, as ReloadImage does.
    DeleteMarkerWindows();
    m_markers.UpdateDataChunk(0, &r);
    if (GetSafeHwnd())
        SetImageWindowPos(nullptr, m_nX, m_nY, m_nWidth, m_nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_pAnimator)
        m_pAnimator->Start(r);
    return TRUE;
}

BOOL CImage::ShowImageWindow(int nCmdShow)
{
    // An element on a schedule is shown and hidden by its animator only.
    if (m_pAnimator && !m_pAnimator->IsShownAtStart(nCmdShow))
        return TRUE;
    const BOOL bWasVisible = ShowWindow(nCmdShow);
    // Paint now, so that the picture stands on the page before the page's
    // own transition runs; one with a transition of its own comes in after
    // it, from the message its paint posts.
    if (nCmdShow != SW_HIDE && IsReaderMode())
        UpdateWindow();
    return bWasVisible;
}

// The tracker is set before the move, so that a paint caused by the move already draws the
// author's frame at the new size.
void CImage::MoveImageWindow(int x, int y, int cx, int cy, BOOL bRepaint)
{
    m_tracker.SetTrackerRect(1, 1, cx - 2, cy - 2);
    MoveWindow(x, y, cx, cy, bRepaint);
}

BOOL CImage::SetImageWindowPos(const CWnd* pInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    BOOL bResult = SetWindowPos(pInsertAfter, x, y, cx, cy, nFlags);
    // With SWP_NOSIZE the values cx and cy carry no size, and taking them would shrink the tracker
    // to nothing.
    if (!(nFlags & SWP_NOSIZE))
        m_tracker.SetTrackerRect(1, 1, cx - 2, cy - 2);
    return bResult;
}

BOOL CImage::DestroyImageWindow()
{
    if (!GetSafeHwnd())
        return FALSE;
    DestroyWindow();
    m_hWnd = nullptr;
    return TRUE;
}

// Drops all readers, timers and cached drawing, but leaves the file name, picture size, hot spots
// and markers. It may be called any number of times, since every pointer and the charge are
// cleared as they are released. A caller that wants to load another picture calls it first.
void CImage::FreeImage()
{
    if (GetSafeHwnd()) {
        if (m_nFrameTimer)
            KillTimer(IMAGE_TIMER_GIF);
        if (m_nTickTimer)
            KillTimer(IMAGE_TIMER_TICK);
    }
    m_nFrameTimer = 0;
    m_nTickTimer = 0;
    m_pictureCache.Clear();
    if (m_pAnimator)
        m_pAnimator->Stop();
    delete m_pMetaFile;
    m_pMetaFile = nullptr;
    m_pFilm.reset();
    delete m_pDib;
    m_pDib = nullptr;
    delete m_pPcx;
    m_pPcx = nullptr;
    delete m_pPlt;
    m_pPlt = nullptr;
    delete m_pGif;
    m_pGif = nullptr;
    delete m_pJpeg;
    m_pJpeg = nullptr;
    delete m_pTiff;
    m_pTiff = nullptr;
    delete m_pPng;
    m_pPng = nullptr;
    // The refund goes to the host that was charged, not to m_pHost, which may have been set anew
    // since the picture was loaded.
    images::RefundPicture(m_pChargedTo, m_nCharged);
    m_nCharged = 0;
    m_pChargedTo = nullptr;
}

// Refunds the former charge before making the new one, so it can be called after any change of the
// held picture without counting anything twice. Plotter files, metafiles and films have no DIB
// here and are charged as zero.
void CImage::ChargeHeldPicture()
{
    images::RefundPicture(m_pChargedTo, m_nCharged);
    const int nSize = GetDib() ? GetDibSize() : 0;
    m_nCharged = nSize > 0 ? static_cast<uint64_t>(nSize) : 0;
    // A GIF keeps the canvas its frames are drawn on while it plays.
    if (m_pGif && m_pGif->m_pDib)
        m_nCharged = m_pGif->GetHeldBytes();
    m_pChargedTo = m_pHost;
    images::ChargePicture(m_pChargedTo, m_nCharged);
}

// Comes before the base class's handler, while the window handle can still stop the timers.
void CImage::OnDestroy()
{
    FreeImage();
    CWnd::OnDestroy();
}

void CImage::OnClose()
{
    FreeImage();
    CWnd::OnClose();
}

// ---------------------------------------------------------------------------
// Loading

BOOL CImage::SetImageFile(LPCSTR pszPath)
{
    m_bNewFile = TRUE;
    return LoadImageFile(pszPath, TRUE);
}

// The name is copied because loading assigns m_strFileName itself. The load obeys
// DecodeImageFile's rule for readers still held. Afterwards markers without a window get one, and
// all of them are placed for the picture's size as it is now.
BOOL CImage::ReloadImage()
{
    CString path = m_strFileName;
    BOOL bResult = SetImageFile(path.GetString());
    CreateMarkerWindows(&m_markers, FALSE);
    PositionMarkerWindows();
    return bResult;
}

// One timer of 500 milliseconds drives blinking, the ticks of a running action and the animator.
// It starts only once, and only in an element that went through Create, so windowless probes never
// tick.
void CImage::StartTickTimer()
{
    if (GetSafeHwnd() && !m_nTickTimer && m_bCreated)
        m_nTickTimer = static_cast<UINT>(SetTimer(IMAGE_TIMER_TICK, 500, nullptr));
}

// Wraps DecodeImageFile in a memory budget and a collector for the readers' messages, then sorts
// the outcome: shown, shown in part, unshown, or refused for memory. The result alone does not
// tell these apart, so callers also look at m_bReadFailed, m_bUnshown and m_bRefusedForMemory,
// which are all set anew here.
BOOL CImage::LoadImageFile(LPCSTR pszPath, BOOL bRestart)
{
    // The pictures of the page's view share its budget.
    images::CPictureBudgetScope budget(m_pHost);
    // What the reader has to tell is told here, once, with the file named.
    images::CPictureProblemScope problems;
    m_bReadFailed = FALSE;
    const CString path = pszPath ? pszPath : "";
    const BOOL bLoaded = DecodeImageFile(pszPath, bRestart);
    // A refusal counts only when nothing was loaded; a picture that came in after all is not
    // reported as too large.
    m_bRefusedForMemory = !bLoaded && budget.Refused();
    m_refusal = m_bRefusedForMemory ? budget.Refusal() : images::PictureRefusal();
    // Unshown as it is told below: a reader failed, or said why nothing
    // was loaded (a second picture of one kind loads nothing, silently).
    m_bUnshown = !m_bRefusedForMemory && !IsFilmFileName(path) &&
                 (m_bReadFailed || (!bLoaded && !problems.Text().IsEmpty()));
    // The budget is settled before anything is told, since a message box runs a message loop of
    // its own in which the page goes on working.
    ChargeHeldPicture();
    if (bLoaded && !m_bReadFailed && !problems.Text().IsEmpty()) {
        // Shown, in part: told once, however often it is shown again.
        if (images::FirstTellingOf(m_pStore, "shown in part " + path))
            TellProblem(problems.Text(), problems.Type());
    } else if (!m_bRefusedForMemory && (m_bReadFailed || !problems.Text().IsEmpty())) {
        TellUnshownPicture(path, problems.Text(), problems.Type());
    } else if (m_bRefusedForMemory && !m_bHolderTellsRefusal) {
        // No holder tells it (a slide, a preview, a viewer): told here,
        // once for the file as the page tells it.
        if (images::FirstTellingOf(m_pStore, "too large " + path))
            TellProblem(TooLargeText(path, m_refusal), MB_ICONSTOP);
    }
    return bLoaded;
}

namespace {

// 67108864 as "67,108,864".
CString Grouped(uint64_t n)
{
    // A comma goes before a digit when the number of digits left is a multiple of three: in "1234"
    // three are left at the 2, giving "1,234". The test i > 0 keeps "123" from becoming ",123".
    CString digits;
    digits.Format("%llu", static_cast<unsigned long long>(n));
    CString grouped;
    for (int i = 0; i < digits.GetLength(); ++i) {
        if (i > 0 && (digits.GetLength() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

// The square side of the largest picture, as the author pictures it.
uint64_t LargestSquareSide()
{
    // Counts up to the whole number whose square still fits the pixel limit: a limit of 100 would
    // give 10 and one of 99 would give 9.
    uint64_t side = 1;
    while ((side + 1) * (side + 1) <= images::kMaxPicturePixels)
        ++side;
    return side;
}

} // namespace

CString CImage::TooLargeText(const CString& strFile, const images::PictureRefusal& why)
{
    using Limit = images::PictureRefusal::Limit;
    // Shifting by 20 bits turns bytes into whole megabytes: 268,435,456 becomes 256.
    const uint64_t nPageMB = images::kPagePictureBytes >> 20;
    const uint64_t nProgramMB = images::kProgramPictureBytes >> 20;
    CString size;
    // The size stays empty when the refusal names no width or height. Each text below has a
    // wording of its own for that case, so the sentence stays whole.
    if (why.nWidth > 0 && why.nHeight > 0)
        size.Format("%s x %s pixels", Grouped(static_cast<uint64_t>(why.nWidth)).GetString(),
                    Grouped(static_cast<uint64_t>(why.nHeight)).GetString());
    CString text;
    if (why.limit == Limit::Data) {
        text.Format("The picture %s cannot be shown: its header claims %s, more than its file of %s bytes can hold.",
                    strFile.GetString(), size.IsEmpty() ? "a larger picture" : size.GetString(),
                    Grouped(why.nFileBytes).GetString());
    } else if (why.limit == Limit::Pixels) {
        const CString side = Grouped(LargestSquareSide());
        text.Format("The picture %s is too large to show: it is %s; the largest picture this program shows is %s "
                    "pixels (%s x %s), no side longer than %s pixels.",
                    strFile.GetString(), size.IsEmpty() ? "larger than that" : size.GetString(),
                    Grouped(images::kMaxPicturePixels).GetString(), side.GetString(), side.GetString(),
                    Grouped(static_cast<uint64_t>(images::kMaxPictureSide)).GetString());
    } else if (!size.IsEmpty()) {
        text.Format("The picture %s is too large to show: it is %s, more than the memory left for pictures holds "
                    "(the pictures of one page may take %llu MB, those of the whole program %llu MB).",
                    strFile.GetString(), size.GetString(), static_cast<unsigned long long>(nPageMB),
                    static_cast<unsigned long long>(nProgramMB));
    } else {
        text.Format("The picture %s is too large to show: the pictures of this page would need more memory than "
                    "they may take (the pictures of one page may take %llu MB, those of the whole program %llu MB).",
                    strFile.GetString(), static_cast<unsigned long long>(nPageMB),
                    static_cast<unsigned long long>(nProgramMB));
    }
    return text;
}

CString CImage::NotPlacedText(const CString& strFile, const images::PictureRefusal& why)
{
    return TooLargeText(strFile, why) + "\nIt is not put on the page.";
}

BOOL CImage::IsTooLargeForPage(const CString& strPath, CPmtStore* pStore, CPageHost* pHost,
                               images::PictureRefusal* pWhy)
{
    // Films and files of no picture kind are never refused for memory.
    if (strPath.IsEmpty() || IsFilmFileName(strPath))
        return FALSE;
    // The probe has no window, so decoding starts no timers and opens no film. DecodeImageFile is
    // called directly instead of LoadImageFile: nothing is told to the user, and the page's charge
    // for the element's own picture stays as it was.
    CImage probe;
    probe.m_pStore = pStore;
    probe.m_pHost = pHost;
    images::CPictureBudgetScope budget(pHost);
    // A damaged picture is told when it is loaded for the page, not here.
    images::CPictureProblemScope problems;
    // Its header and what decoding it would take tell: it is not decoded.
    images::CPictureSizeProbe headerOnly;
    const BOOL bLoaded = probe.DecodeImageFile(strPath.GetString(), TRUE);
    const BOOL bRefused = !bLoaded && budget.Refused();
    // Written for a fitting picture too, as an empty refusal, so a caller never reads an old
    // reason. The early return for films and empty paths leaves it untouched.
    if (pWhy)
        *pWhy = bRefused ? budget.Refusal() : images::PictureRefusal();
    return bRefused;
}

// Asks about a picture that is still to be made, from its size alone, counted at 32 bits a pixel:
// 1000 x 1000 pixels come to about 4,000,000 bytes. nHeldBytes is added for what must be in memory
// at the same time.
BOOL CImage::IsTooLargeForPage(int cx, int cy, uint64_t nHeldBytes, CPageHost* pHost)
{
    images::CPictureBudgetScope budget(pHost);
    const size_t nBytes = images::CheckedDibSize(cx, cy, 32, 0);
    // A size of zero means that no valid DIB size could be worked out, and this is answered as too
    // large.
    return nBytes == 0 || !images::PictureFitsBudget(nBytes + nHeldBytes) ? TRUE : FALSE;
}

// Decides before a picture is put into the course whether it can be shown: first by its header,
// then by decoding all of it in a temporary element. A caller that replaces a picture frees the
// old one first, or both would count against the page's budget.
CImage::PlacingCheck CImage::CheckForPage(const CString& strPath, CPmtStore* pStore, CPageHost* pHost)
{
    PlacingCheck check;
    // Films are asked whether they play where they are placed.
    if (strPath.IsEmpty() || IsFilmFileName(strPath))
        return check;
    // Its header first: a picture too large is known without decoding it.
    if (IsTooLargeForPage(strPath, pStore, pHost, &check.why)) {
        check.result = PlacingCheck::Result::TooLarge;
        return check;
    }
    // Then the whole of it, decoded and let go again (the JPEG and PNG
    // readers keep what they decoded for the page's own loading).
    CImage probe;
    probe.m_pStore = pStore;
    probe.m_pHost = pHost;
    images::CPictureBudgetScope budget(pHost);
    images::CPictureProblemScope problems;
    const BOOL bLoaded = probe.DecodeImageFile(strPath.GetString(), TRUE);
    // The refusal is tested before the damage, because most branches of DecodeImageFile set
    // m_bReadFailed for any failure. The other way round, a picture too large would be reported as
    // damaged. A metafile that cannot be read returns TRUE, so the flag is asked as well as the
    // result.
    if (!bLoaded && budget.Refused()) {
        check.result = PlacingCheck::Result::TooLarge;
        check.why = budget.Refusal();
    } else if (!bLoaded || probe.m_bReadFailed) {
        check.result = PlacingCheck::Result::Damaged;
        check.strText = UnshownText(strPath, problems.Text(), pStore);
    }
    return check;
}

// Tells pictures by name only; the file is not opened. Because the extension is cut to four
// characters, "scan.tiff" counts as a picture too.
BOOL CImage::IsPictureFileName(const CString& strPath)
{
    const CString ext = UpperExtension(strPath);
    for (const char* picture : {".GIF", ".JPG", ".TIF", ".PNG", ".BMP", ".PCX", ".PLT", ".WMF", ".EMF"})
        if (ext == picture)
            return TRUE;
    return FALSE;
}

CString CImage::NotPlacedText(const CString& strFile, const PlacingCheck& check)
{
    if (check.result == PlacingCheck::Result::Damaged)
        return check.strText + "\nIt is not put on the page.";
    return NotPlacedText(strFile, check.why);
}

CString CImage::UnshownText(const CString& strPath, const CString& strReaderText, CPmtStore* pStore)
{
    CString text;
    // The reader's text is used as it is when it already names the file, and otherwise gets the
    // name put in front, so that the user always learns which file is meant.
    if (!strReaderText.IsEmpty() && strReaderText.Find(strPath) >= 0) {
        text = strReaderText;
    } else if (!strReaderText.IsEmpty()) {
        text.Format("[%s] cannot be shown.\n%s", strPath.GetString(), strReaderText.GetString());
    } else {
        // The reader said nothing: what the file is tells why.
        CAppFile file;
        file.SetMode(APPFILE_SUBFILE_OR_DISK);
        if (!file.OpenFile(pStore, strPath.GetString(), CFile::modeRead | CFile::shareDenyWrite)) {
            text.Format("[%s] cannot be shown: the file cannot be found or opened.", strPath.GetString());
        } else {
            // The length is taken before closing. It separates an empty file from one whose
            // contents are damaged or of an unknown kind.
            const DWORD nLength = file.GetLength();
            file.Close();
            if (nLength == 0)
                text.Format("[%s] cannot be shown: the file is empty.", strPath.GetString());
            else
                text.Format("[%s] cannot be shown: the file is damaged, or holds a picture of a kind this program "
                            "cannot show.",
                            strPath.GetString());
        }
    }
    return text;
}

void CImage::TellUnshownPicture(const CString& strPath, const CString& strReaderText, UINT nType)
{
    // Each file is told once while its course is open, however often its
    // page is visited and whatever shows it.
    if (!images::FirstTellingOfUnshownFile(m_pStore, strPath))
        return;
    // Built only after the test for a first telling, since it may have to open the file to find a
    // reason.
    const CString text = UnshownText(strPath, strReaderText, m_pStore);
    // A message of the file's own state is a stop; the reader's keeps its icon.
    if (strReaderText.IsEmpty())
        nType = MB_ICONSTOP;
    TellProblem(text, nType);
}

// A handler set in m_tellProblem takes the place of the message box and gets the text without the
// icon type. A type of 0 would show a box without an icon, so the stop sign stands in for it.
void CImage::TellProblem(const CString& strText, UINT nType)
{
    if (m_tellProblem)
        m_tellProblem(strText);
    else
        AfxMessageBox(strText, nType ? nType : MB_ICONSTOP);
}

// Loads by extension and returns whether the element now holds something for that kind. Only the
// GIF reader is used again for the next load. A held JPG, TIF, PNG, BMP, PCX or PLT reader makes
// the call return FALSE at once, and a held metafile or film makes it return TRUE without reading.
// Callers that want a new picture therefore call FreeImage first.
BOOL CImage::DecodeImageFile(LPCSTR pszPath, BOOL bRestart)
{

    if (!pszPath || !*pszPath)
        return FALSE;
    // Copied before m_strFileName is assigned, since the pointer handed in may lead into that very
    // string. The name is stored even if decoding fails, so a caller that falls back to an older
    // picture has to restore the older name itself.
    CString path = pszPath;
    m_strFileName = path;
    const CString ext = UpperExtension(path);
    m_bRestart = bRestart;
    // The frame timer of the former picture must not fire into the new one. The GIF branch starts
    // it again with the delay of the frame it has just read.
    if (m_nFrameTimer && GetSafeHwnd())
        KillTimer(IMAGE_TIMER_GIF);
    m_nFrameTimer = 0;
    StartTickTimer();

    // Without a DIB the former width and height stay. These two values steer the drawing and the
    // coordinate mapping.
    auto pictureFrom = [this](const BYTE* pDib) {
        if (pDib) {
            m_nPictureWidth = DibWidth(pDib);
            m_nPictureHeight = DibHeight(pDib);
        }
    };
    if (ext == ".GIF") {
        // The same path keeps its reader, which carries the frame and loop counters from one step
        // of the animation to the next. Only another file gets a new one.
        if (m_pGif && path != m_pGif->m_szPath) {
            delete m_pGif;
            m_pGif = nullptr;
            ChargeHeldPicture(); // what it held is not counted against the next
        }
        if (!m_pGif)
            m_pGif = new CGif(m_pStore);
        m_pGif->m_nPaletteMode = m_nPaletteMode;
        if (m_bRestart)
            m_pGif->m_nWantedFrame = 0;
        if (!m_pGif->Load(path.GetString())) {
            // A picture refused for its size is reported by its page; any
            // other failure is told once by LoadImageFile.
            m_bReadFailed = !images::PictureRefusedInScope();
            delete m_pGif;
            m_pGif = nullptr;
            return FALSE;
        }
        // Done for the first frame only: the loop counter is filled from the file and the palette
        // is made. Clearing m_bRestart keeps a later step from filling the counter again, which
        // would let a finished animation run on.
        if (m_bRestart) {
            m_nGifLoopCount = m_pGif->m_nLoopCount;
            m_pGif->m_nLoopCounter = m_pGif->m_nLoopCount;
            m_bRestart = FALSE;
            pictureFrom(m_pGif->m_pDib);
            if (!m_pGif->m_hPalette && GetSafeHwnd() && GetDisplayPaletteSize() != 0) {
                if (CDC* pDC = GetDC()) {
                    m_pGif->m_hPalette = CreateDibPalette(m_pGif->m_pDib, pDC, FALSE);
                    if (RealizeImagePalette(pDC, 0, 0) > 0)
                        Invalidate(FALSE);
                    RestorePalette(pDC, 0);
                    ReleaseDC(pDC);
                }
            }
        } else {
            pictureFrom(m_pGif->m_pDib);
        }
        // The delay counts hundredths of a second and the timer wants milliseconds: 10 becomes
        // 100. The value 4321 is taken as 1, so 10 milliseconds. A delay of 0 starts no timer, and
        // the animation rests on this frame.
        unsigned d = m_pGif->m_nDelay;
        if (d > 0) {
            if (d == 4321)
                d = 1;
            if (m_bAnimateGif && m_bCreated && GetSafeHwnd())
                m_nFrameTimer = static_cast<UINT>(SetTimer(IMAGE_TIMER_GIF, d * 10, nullptr));
        }
        return TRUE;
    }
    // This branch and those down to PLT share one pattern: make the reader, read, and on failure
    // delete it and clear the pointer. Leaving the pointer set would make every later load of the
    // same kind return FALSE.
    if (ext == ".JPG") {
        if (m_pJpeg)
            return FALSE;
        m_pJpeg = new CJpeg(m_pStore);
        m_pJpeg->m_nPaletteMode = m_nPaletteMode;
        if (!m_pJpeg->Read(path.GetString())) {
            m_bReadFailed = TRUE;
            delete m_pJpeg;
            m_pJpeg = nullptr;
            return FALSE;
        }
        pictureFrom(m_pJpeg->m_pDib);
        return TRUE;
    }
    if (ext == ".TIF") {
        if (m_pTiff)
            return FALSE;
        m_pTiff = new CTiff(m_pStore);
        m_pTiff->m_nPaletteMode = m_nPaletteMode;
        if (!m_pTiff->Read(path.GetString())) {
            m_bReadFailed = TRUE;
            delete m_pTiff;
            m_pTiff = nullptr;
            return FALSE;
        }
        pictureFrom(m_pTiff->m_pDib);
        return TRUE;
    }
    if (ext == ".PNG") {
        if (m_pPng)
            return FALSE;
        m_pPng = new CPng(m_pStore);
        m_pPng->m_nPaletteMode = m_nPaletteMode;
        if (!m_pPng->Read(path.GetString())) {
            m_bReadFailed = TRUE;
            delete m_pPng;
            m_pPng = nullptr;
            return FALSE;
        }
        pictureFrom(m_pPng->m_pDib);
        return TRUE;
    }
    if (ext == ".BMP") {
        if (m_pDib)
            return FALSE;
        m_pDib = new CDib(m_pStore);
        if (!m_pDib->ReadDib(path.GetString())) {
            m_bReadFailed = TRUE;
            delete m_pDib;
            m_pDib = nullptr;
            return FALSE;
        }
        pictureFrom(m_pDib->m_pDib);
        return TRUE;
    }
    if (ext == ".PCX") {
        if (m_pPcx)
            return FALSE;
        m_pPcx = new CPcx();
        m_pPcx->m_pStore = m_pStore;
        if (!m_pPcx->Read(path.GetString())) {
            m_bReadFailed = TRUE;
            delete m_pPcx;
            m_pPcx = nullptr;
            return FALSE;
        }
        pictureFrom(m_pPcx->m_pDib);
        return TRUE;
    }
    if (ext == ".PLT") {
        if (m_pPlt)
            return FALSE;
        m_pPlt = new CPlt();
        m_pPlt->m_pStore = m_pStore;
        // A plotter file that draws nothing (cut short, bytes changed, no
        // plotter text) shows an empty page: it is damaged.
        if (!m_pPlt->Load(path.GetString()) || !m_pPlt->DrawsAnything()) {
            m_bReadFailed = TRUE;
            delete m_pPlt;
            m_pPlt = nullptr;
            return FALSE;
        }
        // No picture size is taken here. DrawContent sets it to the window's size each time the
        // plot is drawn.
        return TRUE;
    }
    if (ext == ".WMF" || ext == ".EMF") {
        if (m_pMetaFile)
            return TRUE;
        m_pMetaFile = new CMetaFileImage(m_pStore);
        // An empty reader stays, as before; the failure is told.
        m_pMetaFile->Load(path.GetString());
        if (!m_pMetaFile->HasMetaFile())
            m_bReadFailed = TRUE;
        // TRUE even when nothing could be read, because the empty reader stays. Callers learn of
        // the failure from m_bReadFailed.
        return TRUE;
    }
    if (platform::IsFilmName(path)) {
        // The film plays in a window of its own inside the element.
        if (m_pFilm)
            return TRUE;
        // A film needs a window to play in and a player to be installed. Without them nothing is
        // loaded and nothing is told; LoadImageFile does not count films as unshown pictures
        // either.
        if (!GetSafeHwnd() || !FilmFactorySlot())
            return FALSE;
        std::unique_ptr<CImageFilm> film = FilmFactorySlot()(m_pStore);
        if (!film)
            return FALSE;
        // Stretched to the element, or fitted at its own shape where the
        // element keeps its pictures' shape (as the chooser's preview does).
        film->SetScaleMode(m_bStretchToFit ? (m_bMaintainAspect ? 2 : 1) : 0);
        if (!film->Open(this, path))
            return FALSE;
        // The member takes the film over only once it is open, so a failed Open leaves the element
        // without a film. PlaceFilmDisplay and the play calls below work on the member and need it
        // set.
        m_pFilm = std::move(film);
        PlaceFilmDisplay();
        // A reader sees it play; an author sees its first picture.
        if (IsReaderMode())
            PlayVideo();
        else
            ResetVideo();
        return TRUE;
    }
    // A file of no kind this program shows (a text, an unknown extension).
    CString text;
    // The text goes to the collector that the caller opened around this call, and the caller
    // decides whether and how to tell it. It names the file, so UnshownText passes it on
    // unchanged.
    text.Format("[%s] cannot be shown: it is no picture or film of a kind this program shows.", path.GetString());
    images::TellPictureProblem(text, MB_ICONSTOP);
    return FALSE;
}

// This and the other film commands return 0 when the element holds no film, so callers need not
// ask first.
int CImage::PlayVideo()
{
    return m_pFilm ? m_pFilm->Play(m_bPlayContinuously, m_nPaletteMode) : 0;
}

int CImage::PauseVideo()
{
    return m_pFilm ? m_pFilm->Pause() : 0;
}

int CImage::RewindVideo()
{
    return m_pFilm ? m_pFilm->Rewind(m_nPaletteMode) : 0;
}

int CImage::ResumeVideo()
{
    return m_pFilm ? m_pFilm->Resume() : 0;
}

int CImage::StepVideoForward()
{
    return m_pFilm ? m_pFilm->StepForward() : 0;
}

int CImage::StepVideoBack()
{
    return m_pFilm ? m_pFilm->StepBack() : 0;
}

// The order matters: pausing stops the film from running on, rewinding goes to its start, and one
// step forward puts the first picture on the display. The result tells only that there was a film,
// not how the three steps went.
int CImage::ResetVideo()
{
    if (!m_pFilm)
        return 0;
    m_pFilm->Pause();
    m_pFilm->Rewind(m_nPaletteMode);
    m_pFilm->StepForward();
    return 1;
}

// Places the film's own window inside the element. It has to run again after anything that changes
// the size, the selection or the mode, and returns quietly while either window is missing.
void CImage::PlaceFilmDisplay()
{
    CWnd* pDisplay = m_pFilm ? m_pFilm->GetDisplayWindow() : nullptr;
    if (!pDisplay || !pDisplay->GetSafeHwnd() || !GetSafeHwnd())
        return;
    CRect area;
    GetClientRect(&area);
    // The film's window lies above the element and would cover the tracker's handles, so on a
    // selected element it is drawn in by the handle size and one pixel more.
    if (!IsReaderMode() && m_bSelected)
        area.DeflateRect(m_tracker.m_nHandleSize + 1, m_tracker.m_nHandleSize + 1);
    const CSize size = m_pFilm->GetFrameSize();
    CRect place = area;
    // A film that fits and is not stretched keeps its size in the middle: 320 x 240 in an area of
    // 400 x 300 starts at (40, 30). A film stretched without keeping its shape, or one of unknown
    // size, keeps the whole area set above.
    if (!m_bStretchToFit && size.cx > 0 && size.cy > 0 && size.cx <= area.Width() && size.cy <= area.Height()) {
        place.left = area.left + (area.Width() - size.cx) / 2;
        place.top = area.top + (area.Height() - size.cy) / 2;
        place.right = place.left + size.cx;
        place.bottom = place.top + size.cy;
    } else if ((!m_bStretchToFit || m_bMaintainAspect) && size.cx > 0 && size.cy > 0 && !area.IsRectEmpty()) {
        // Fitted at the film's own shape, in the middle: a film larger than
        // the element, or stretched where the element keeps its pictures'
        // shape (as the chooser's preview does).
        int w = area.Width(), h = area.Height();
        // The cross products tell which side limits the film. For 320 x 240 in 400 x 200, 400 *
        // 240 is more than 200 * 320, so the height limits and the width becomes 200 * 320 / 240 =
        // 266, starting 67 pixels in. The 64-bit products cannot overflow, and no side falls below
        // 1.
        if (int64_t(w) * size.cy > int64_t(h) * size.cx)
            w = std::max<int>(1, int(int64_t(h) * size.cx / size.cy));
        else
            h = std::max<int>(1, int(int64_t(w) * size.cy / size.cx));
        place = CRect(area.left + (area.Width() - w) / 2, area.top + (area.Height() - h) / 2, 0, 0);
        place.right = place.left + w;
        place.bottom = place.top + h;
    }
    CRect now;
    pDisplay->GetWindowRect(&now);
    ScreenToClient(&now);
    // Moved only when the place differs, so repeated calls cause no needless repainting.
    if (now != place)
        pDisplay->MoveWindow(&place, TRUE);
}

void CImage::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    PlaceFilmDisplay();
}

// A copy-data message with dwData 0 serves as a command to the film: it plays for a reader and
// goes back to its first picture for an author.
BOOL CImage::OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct)
{
    if (pCopyDataStruct && pCopyDataStruct->dwData == 0) {
        if (IsReaderMode())
            PlayVideo();
        else
            ResetVideo();
    }
    return CWnd::OnCopyData(pWnd, pCopyDataStruct);
}

// Loads a bitmap from the program's resources instead of a file, so m_strFileName is not touched.
// A DIB already held makes it return FALSE.
BOOL CImage::LoadDibResource(LPCSTR pszName)
{
    if (m_nFrameTimer && GetSafeHwnd())
        KillTimer(IMAGE_TIMER_GIF);
    m_nFrameTimer = 0;
    StartTickTimer();
    if (GetSafeHwnd()) {
        CRect rc;
        GetClientRect(&rc);
        m_nPictureWidth = rc.Width();
        m_nPictureHeight = rc.Height();
    }
    if (m_pDib)
        return FALSE;
    m_pDib = new CDib(m_pStore);
    if (!m_pDib->LoadFromResource(pszName)) {
        delete m_pDib;
        m_pDib = nullptr;
        return FALSE;
    }
    m_nPictureWidth = DibWidth(m_pDib->m_pDib);
    m_nPictureHeight = DibHeight(m_pDib->m_pDib);
    return TRUE;
}

// Shows the next or the former frame by loading the same file again without a restart. The frame
// timer calls it unforced and so stops when the loop counter reaches 0; a click forces the step
// even then.
void CImage::StepGifAnimation(BOOL bForce, BOOL bForward)
{
    if (!m_pGif)
        return;
    if (!bForce && m_pGif->m_nLoopCounter == 0)
        return;
    // Copied, because LoadImageFile may delete the reader that owns the string.
    CString path = m_pGif->m_szPath;
    if (bForward) {
        if (m_pGif->m_nFrameCounter == 0)
            m_pGif->m_nFrameCounter = 1;
        m_pGif->m_bStepForward = TRUE;
        m_pGif->m_bStepBack = FALSE;
    } else {
        m_pGif->m_bStepForward = FALSE;
        m_pGif->m_bStepBack = TRUE;
    }
    m_bEraseBackground = FALSE;
    // Reader and version are noted before the load. Only if the same reader is still there do the
    // two versions belong to one sequence, and only then may the cache patch its picture instead
    // of converting all of it.
    const CGif* pBefore = m_pGif;
    const uint64_t nBefore = m_pGif->GetOutputVersion();
    LoadImageFile(path.GetString(), FALSE);
    // The element's converted picture is brought up to the frame by the
    // part the frame changed.
    if (m_pGif && m_pGif == pBefore)
        m_pictureCache.NoteContentChange(nBefore, m_pGif->GetOutputVersion(), m_pGif->GetChangedRect());
    if (!GetSafeHwnd())
        return;
    // A frame that leaves the picture as it was is not drawn again; one
    // that changes part of it draws that part.
    const CRect changed = m_pGif ? m_pGif->GetChangedRect() : CRect();
    // Returning here saves the paint, while the timer for the next frame has already been started
    // by the load.
    if (m_pGif && changed.IsRectEmpty())
        return;
    // A tiled picture shows the change in every copy, so one rectangle would not cover it. A lost
    // reader or a change of the whole frame takes the full repaint too.
    if (!m_pGif || m_bTile || changed.EqualRect(CRect(0, 0, m_nPictureWidth, m_nPictureHeight))) {
        Invalidate(FALSE);
        return;
    }
    CRect area = PictureRectToWindow(changed.left, changed.top, changed.right, changed.bottom);
    area.NormalizeRect();
    // Scaling rounds either way, and a margin moves the picture in.
    area.InflateRect(m_nMargin + 2, m_nMargin + 2);
    // With a margin of 4 the area has grown by 6 pixels on each side. FALSE leaves the background
    // unerased, which avoids flicker, and DrawContent fills it anyway.
    InvalidateRect(&area, FALSE);
}

// The pointer still belongs to the reader and ends with it, so it must not be kept across
// FreeImage or a load. The readers are asked in the same order as in GetDibSize; the two must
// agree, since callers pair the bytes with the size.
BYTE* CImage::GetDib() const
{
    if (m_pGif && m_pGif->m_pDib)
        return m_pGif->m_pDib;
    if (m_pDib && m_pDib->m_pDib)
        return m_pDib->m_pDib;
    if (m_pPcx && m_pPcx->m_pDib)
        return m_pPcx->m_pDib;
    if (m_pJpeg && m_pJpeg->m_pDib)
        return m_pJpeg->m_pDib;
    if (m_pTiff && m_pTiff->m_pDib)
        return m_pTiff->m_pDib;
    if (m_pPng && m_pPng->m_pDib)
        return m_pPng->m_pDib;
    return nullptr;
}

int CImage::GetDibSize() const
{
    if (m_pGif && m_pGif->m_pDib)
        return m_pGif->GetDibSize();
    if (m_pDib && m_pDib->m_pDib)
        return m_pDib->GetDibSize();
    if (m_pPcx && m_pPcx->m_pDib)
        return m_pPcx->GetDibSize();
    if (m_pJpeg && m_pJpeg->m_pDib)
        return m_pJpeg->GetDibSize();
    if (m_pTiff && m_pTiff->m_pDib)
        return m_pTiff->GetDibSize();
    if (m_pPng && m_pPng->m_pDib)
        return m_pPng->GetDibSize();
    return 0;
}

// A metafile reader may be held although its file could not be read, so it is asked whether it has
// a metafile.
BOOL CImage::HasImage() const
{
    return GetDib() != nullptr || (m_pMetaFile && m_pMetaFile->HasMetaFile()) || (m_pPlt && m_pPlt->HasData()) ||
           m_pFilm != nullptr;
}

// Metafiles, plots, films and an empty element have no pixel size to give and are reported as 320
// x 240.
void CImage::GetImageRect(CRect* pRect) const
{
    if (!pRect)
        return;
    const BYTE* pDib = GetDib();
    if (pDib && !m_pMetaFile && !m_pPlt)
        pRect->SetRect(0, 0, DibWidth(pDib), DibHeight(pDib));
    else
        pRect->SetRect(0, 0, 320, 240);
}

BOOL CImage::CopyDibFrom(CImage* pOther)
{
    if (!pOther)
        return FALSE;
    const BYTE* pSource = pOther->GetDib();
    const int nSize = pOther->GetDibSize();
    if (!pSource || nSize <= 0)
        return FALSE;
    HGLOBAL hBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(nSize));
    if (!hBlock)
        return FALSE;
    BYTE* pBytes = static_cast<BYTE*>(GlobalLock(hBlock));
    std::memcpy(pBytes, pSource, static_cast<size_t>(nSize));
    // The old DIB goes only after the copy is made. A failed allocation thus leaves it in place,
    // and the source may even be this element itself. The locked block is handed to the new CDib
    // with both its handle and its address.
    delete m_pDib;
    m_pDib = new CDib(m_pStore);
    m_pDib->m_hDib = hBlock;
    m_pDib->m_pDib = pBytes;
    m_pDib->m_nDibSize = nSize;
    m_pDib->m_pBits = FindDibBits(pBytes);
    m_nPictureWidth = DibWidth(pBytes);
    m_nPictureHeight = DibHeight(pBytes);
    return TRUE;
}

// ---------------------------------------------------------------------------
// Painting

void CImage::OnPaint()
{
    // The paint object is made before the early return below, because its construction marks the
    // window as painted. Without it Windows would send the paint message again and again while the
    // transition waits.
    CPaintDC dc(this);
    // An effect drawn inside painting never reaches the screen step by
    // step, and a second picture's would nest in it: the window keeps what
    // it shows until the posted message brings the picture in.
    if (IsTransitionWaiting() && (m_bBringInPosted || PostMessage(WM_IMAGE_BRING_IN))) {
        m_bBringInPosted = TRUE;
        return;
    }
    // Also reached when the message could not be posted: the picture is then drawn from here
    // instead of never appearing.
    DrawImage(&dc);
}

LRESULT CImage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_IMAGE_BRING_IN) {
        // Cleared before anything else, so that a later paint can post again if the picture is not
        // brought in this time.
        m_bBringInPosted = FALSE;
        // A hidden window waits for the paint that shows it.
        if (IsWindowVisible() && IsTransitionWaiting())
            BringIn();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// True for a reader's element with a window, an installed runner, plays left, and either an effect
// or mode 1. Nothing in this class counts nPlayCount down; the transition is handed to the runner
// with each drawing.
BOOL CImage::IsTransitionWaiting() const
{
    const ImageTransition& t = m_effects.transition;
    return GetSafeHwnd() && TransitionRunnerSlot() && IsReaderMode() && t.nPlayCount > 0 &&
           (t.nEffect != 0 || t.nMode == 1);
}

void CImage::BringIn()
{
    if (!GetSafeHwnd())
        return;
    // The drawing covers the whole window: a paint pending now would only
    // draw it again.
    ValidateRect(nullptr);
    CDC* pDC = GetDC();
    if (!pDC)
        return;
    // While this flag is set, DrawImage hands the runner this element instead of null, which marks
    // the one drawing where the transition is to be played.
    m_bBringingIn = TRUE;
    DrawImage(pDC);
    m_bBringingIn = FALSE;
    ReleaseDC(pDC);
}

// The mask keeps the three colour bytes and drops the high byte, which in a COLORREF can mark a
// palette index instead of a colour. Without a host the background is black.
COLORREF CImage::PageBackgroundColour() const
{
    return m_pHost ? m_pHost->GetDefaultPageColour() & 0xFFFFFF : RGB(0, 0, 0);
}

void CImage::FillBackground(CDC* pDC, int w, int h)
{
    const BOOL bPalette = (pDC->GetDeviceCaps(RASTERCAPS) & RC_PALETTE) != 0;
    pDC->FillSolidRect(0, 0, w, h,
                       m_bPageBackground ? PageBackgroundColour()
                                         : (bPalette ? GetSysColor(COLOR_BTNFACE) : RGB(128, 128, 128)));
    m_bEraseBackground = !(m_pGif || m_pJpeg || m_pTiff || m_pPng || m_pPlt || m_pPcx || m_pDib || m_pMetaFile);
    m_bNewFile = FALSE;
}

// Draws in layers: background, picture, then the author's tracker on top. W and H are the size of
// the whole window even when only part is painted; the clip set by the caller limits the work.
void CImage::DrawContent(CDC* pDC, int W, int H)
{
    // Every draw starts with the background: what the picture leaves
    // uncovered (the letterbox of a picture drawn with its aspect kept)
    // takes the background colour each time, not only on the first draw of
    // a new picture.
    FillBackground(pDC, W, H);
    DrawDib(pDC, GetDib(), m_rcDrawArea);
    if (m_pMetaFile) {
        // The picture size is set to the window's. The mapping then finds both equal and works
        // 1:1, so hot spots on a metafile are kept in window coordinates. Plots below are treated
        // the same way.
        m_nPictureWidth = W;
        m_nPictureHeight = H;
        m_nDrawPosX = m_nDrawPosY = m_nMargin;
        m_nDrawnWidth = W;
        m_nDrawnHeight = H;
        m_pMetaFile->Draw(pDC, m_nMargin, m_nMargin, W, H);
    }
    if (m_pPlt) {
        m_nPictureWidth = W;
        m_nPictureHeight = H;
        m_nDrawPosX = m_nDrawPosY = m_nMargin;
        m_nDrawnWidth = W;
        m_nDrawnHeight = H;
        m_pPlt->m_nStretchMode = m_nStretchMode;
        m_pPlt->m_bMaintainAspect = m_bMaintainAspect;
        m_pPlt->m_bTile = m_bTile;
        m_pPlt->m_bStretchToFit = m_bStretchToFit;
        m_pPlt->Draw(pDC, 0, 0, W, H);
    }
    if (!IsReaderMode() && m_bSelected)
        m_tracker.Draw(pDC);
}

void CImage::DrawImage(CDC* pDC)
{
    if (!pDC)
        return;
    CRect rc;
    GetClientRect(&rc);
    const int W = rc.Width();
    const int H = rc.Height();
    m_rcDrawArea.SetRect(0, 0, W, H);
    const BOOL bReader = IsReaderMode();
    // An author's selected picture is drawn one pixel in, inside its frame.
    const int nShift = !bReader && m_bSelected && !EditingMarksHidden() ? 1 : 0;
    // Only what the drawing context lets through is drawn: a paint of part
    // of the window (an animation's changed frame) costs that part. A
    // transition's effect works on the whole window.
    CRect shown(nShift, nShift, W - nShift, H - nShift);
    // When an effect is due the clip is ignored, so that a small repaint does not cut the effect
    // down to a part. Otherwise the drawing is limited to the clip box.
    const BOOL bEffect = bReader && TransitionRunnerSlot() && m_effects.transition.nPlayCount != 0;
    CRect clip;
    if (!bEffect && pDC->GetClipBox(&clip) != ERROR)
        shown.IntersectRect(&shown, &clip);
    // The choice hangs on the mode and the runner alone. A reader's picture goes through the
    // memory bitmap even when no effect is left to play, and the runner is what puts it on the
    // window.
    if (!bReader || !TransitionRunnerSlot()) {
        // Without a transition the picture is drawn straight into the
        // window's own pixels, which reach the screen when the drawing is
        // done: no second picture of the window's size is made.
        GetImagePalette(pDC, FALSE);
        RealizeImagePalette(pDC, 2, 1);
        const int nSaved = pDC->SaveDC();
        // The clip is set before the origin moves, because the rectangle is in window coordinates
        // and already allows for the shift. RestoreDC undoes both before the palette of slot 1 is
        // put back.
        pDC->IntersectClipRect(&shown);
        pDC->OffsetViewportOrg(nShift, nShift);
        DrawContent(pDC, W, H);
        pDC->RestoreDC(nSaved);
        RestorePalette(pDC, 1);
    } else {
        // The transition draws the finished picture onto the window: it is
        // made in a memory bitmap of the part shown first.
        CDC memDC;
        memDC.CreateCompatibleDC(pDC);
        CBitmap bitmap;
        // Made compatible with the window's context, since a fresh memory context would give a
        // bitmap of one bit per pixel. At least 1 x 1 is asked for, as the shown part can be
        // empty.
        bitmap.CreateCompatibleBitmap(pDC, std::max(shown.Width(), 1), std::max(shown.Height(), 1));
        CBitmap* pOldBitmap = memDC.SelectObject(&bitmap);
        // Lets DrawContent go on using window coordinates: with a shown part starting at (100,
        // 50), window point (100, 50) lands on bitmap pixel (0, 0).
        memDC.SetViewportOrg(-shown.left, -shown.top);
        GetImagePalette(&memDC, FALSE);
        RealizeImagePalette(&memDC, 2, 0);
        GetImagePalette(pDC, FALSE);
        RealizeImagePalette(pDC, 2, 1);
        DrawContent(&memDC, W, H);
        // The bitmap's first pixel goes to the shown part's corner.
        memDC.SetViewportOrg(0, 0);
        TransitionRunnerSlot()(m_bBringingIn ? this : nullptr, pDC, &memDC, shown, m_effects.transition);
        // The old bitmap goes back first, because GDI does not delete a bitmap that is still
        // selected when the CBitmap is destroyed.
        memDC.SelectObject(pOldBitmap);
        RestorePalette(&memDC, 0);
        RestorePalette(pDC, 1);
    }

    // One automatic resize per Writer-mode press.
    if (m_bSelected && m_bAutoResize && (m_nDrawnWidth >= 32 || m_nDrawnHeight >= 32)) {
        BOOL bWanted = TRUE;
        // A stretched picture pulls the window in around itself, if its shape is kept: 200 x 100
        // in a window of 400 x 300 is drawn 400 x 200, and the window becomes 400 x 200. A
        // difference of less than two pixels in all counts as rounding and changes nothing.
        if (m_bStretchToFit) {
            if (std::abs(W - m_nDrawnWidth) + std::abs(H - m_nDrawnHeight) < 2 || !m_bMaintainAspect)
                bWanted = FALSE;
        } else {
            // The picture's own size, but never past the page: one larger
            // than the page keeps to it.
            CSize target(m_nPictureWidth, m_nPictureHeight);
            if (CWnd* pParent = GetParent()) {
                CRect rcPage;
                pParent->GetClientRect(&rcPage);
                target = FitWithin(target, rcPage.Size());
            }
            if (std::abs(W - target.cx) + std::abs(H - target.cy) < 2) {
                bWanted = FALSE;
            } else {
                m_nDrawnWidth = target.cx;
                m_nDrawnHeight = target.cy;
            }
        }
        // The flag is set before the resize, because the resize brings another paint through here.
        // Rounding could otherwise make the window change size over and over. It is shared by all
        // image elements and cleared by an author's next press.
        if (bWanted && !g_bResized) {
            g_bResized = TRUE;
            SetImageWindowPos(nullptr, 0, 0, m_nDrawnWidth, m_nDrawnHeight, SWP_NOZORDER | SWP_NOMOVE);
        }
    }
}

void CImage::DrawDib(CDC* pDC, const BYTE* pDib, const RECT& area)
{
    if (!pDC || !pDib)
        return;
    // A GIF draws its frames into the same DIB, so the address alone does not show that the
    // contents changed; the version does. Pictures that stand still use version 0.
    m_pictureCache.SetContentVersion(m_pGif && pDib == m_pGif->m_pDib ? m_pGif->GetOutputVersion() : 0);
    m_rcDrawArea = area;
    const int w = m_nPictureWidth;
    const int h = m_nPictureHeight;
    const int m = m_nMargin;
    const int l = area.left, t = area.top, r = area.right, b = area.bottom;
    int x = l + m;
    int y = t + m;
    if (w <= 0 || h <= 0)
        return;
    // A picture of exactly the window's size is drawn 1:1, whatever the stretch, centre and tile
    // settings say. AxisMaps tests the same case first.
    if (w == r && h == b) {
        m_pictureCache.Draw(pDC, pDib, x, y, w, h, w, h);
        m_nDrawnX = x;
        m_nDrawnY = y;
        m_nDrawnWidth = w - 2 * m;
        m_nDrawnHeight = h - 2 * m;
        return;
    }
    if (m_bStretchToFit) {
        switch (m_nStretchMode) {
        case 1: pDC->SetStretchBltMode(BLACKONWHITE); break;
        case 2: pDC->SetStretchBltMode(WHITEONBLACK); break;
        case 0:
        case 3: pDC->SetStretchBltMode(COLORONCOLOR); break;
        default: break;
        }
        int dw = r - l;
        int dh = b - t;
        // The side that runs out first sets the size. For 100 x 200 in 400 x 300, 400 * 200 is
        // more than 300 * 100, so the height is 300 and the width 100 * 300 / 200 = 150. Centred,
        // it starts 125 pixels in. Multiplying before dividing keeps the fraction.
        if (m_bMaintainAspect) {
            // The same rational factor the coordinate mapping uses.
            if (static_cast<long long>(r - l) * h <= static_cast<long long>(b - t) * w) {
                dw = r - l;
                dh = static_cast<int>(static_cast<long long>(h) * (r - l) / w);
            } else {
                dh = b - t;
                dw = static_cast<int>(static_cast<long long>(w) * (b - t) / h);
            }
        }
        if (m_bCenter) {
            if (dw < r - l)
                x += (r - l - dw) >> 1;
            if (dh < b - t)
                y += (b - t - dh) >> 1;
        }
        m_nDrawnX = x;
        m_nDrawnY = y;
        m_nDrawnWidth = dw;
        m_nDrawnHeight = dh;
        m_pictureCache.Draw(pDC, pDib, x, y, dw, dh, w, h);
        return;
    }
    BOOL bCentredX = FALSE, bCentredY = FALSE;
    if (m_bCenter) {
        // An axis is centred only where the picture is smaller than the area. A larger one keeps
        // the left or lower edge in view, which the branch at the end takes care of.
        if (w < r - l) {
            x += (r - l - w) >> 1;
            bCentredX = TRUE;
        }
        if (h < b - t) {
            y += (b - t - h) >> 1;
            bCentredY = TRUE;
        }
    }
    m_nDrawnX = x;
    m_nDrawnY = y;
    m_nDrawnWidth = r - l - 2 * m;
    m_nDrawnHeight = b - t - 2 * m;
    const int nSaved = pDC->SaveDC();
    // Copies are laid from the upper left in steps of the picture's full size, and the clip cuts
    // the last row and column. Centring wins over tiling, here as in AxisMaps.
    if (m_bTile && !m_bCenter) {
        const int right = r - m / 2;
        const int bottom = b - m / 2;
        pDC->IntersectClipRect(x, y, right, bottom);
        for (int ty = y; ty < bottom; ty += h)
            for (int tx = x; tx < right; tx += w)
                m_pictureCache.Draw(pDC, pDib, tx, ty, w, h, w, h);
    } else {
        // 1:1, anchored at the drawn rectangle's lower-left corner in an
        // axis where it is not centred.
        const int dw = std::max(m_nDrawnWidth, 0);
        const int dh = std::max(m_nDrawnHeight, 0);
        const int px = bCentredX ? x : l + m;
        // Puts the picture's lower edge on the lower edge of the area: without a margin, a picture
        // 150 high in an area of 100 starts at -50 and shows its lower 100 rows, while one 60 high
        // starts at 40.
        const int py = bCentredY ? y : t + m + dh - h;
        pDC->IntersectClipRect(l + m, t + m, l + m + dw, t + m + dh);
        m_pictureCache.Draw(pDC, pDib, px, py, w, h, w, h);
    }
    pDC->RestoreDC(nSaved);
}

// ---------------------------------------------------------------------------
// Coordinate mapping: the forward mapping follows the drawing; the inverse
// undoes every part of it (scale, centring offsets and the lower-left
// anchoring), so a click on a drawn outline lands on the region it outlines.

void CImage::MappingSizes(int& W, int& H, int& pw, int& ph) const
{
    // Without a window the recorded width and height stand in for the client area. An unknown
    // picture size is taken as the window's, at least 1, so the mapping is 1:1 and never divides
    // by zero.
    if (GetSafeHwnd()) {
        CRect rc;
        GetClientRect(&rc);
        W = rc.Width();
        H = rc.Height();
    } else {
        W = m_nWidth;
        H = m_nHeight;
    }
    pw = m_nPictureWidth > 0 ? m_nPictureWidth : std::max(W, 1);
    ph = m_nPictureHeight > 0 ? m_nPictureHeight : std::max(H, 1);
}

namespace {

// The mapping of one axis: window = floor(p * num / den) + off.
struct AxisMap {
    long long num = 1;
    long long den = 1;
    int off = 0;
    int Forward(int p) const { return static_cast<int>(FloorDiv(p * num, den)) + off; }
    int Back(int x) const { return Unscale(x, off, num, den); }
};

// Works out scale and offset per axis in the same order of cases as DrawDib: equal size,
// stretched, centred, tiled, and last the lower-left anchoring. A change to the drawing must be
// repeated here, or clicks and outlines drift away from the picture.
void AxisMaps(BOOL bStretch, BOOL bAspect, BOOL bCenter, BOOL bTile, int W, int H, int pw, int ph, AxisMap& ax,
              AxisMap& ay)
{
    ax = AxisMap();
    ay = AxisMap();
    if (W == pw && H == ph)
        return; // drawn 1:1 at the origin
    if (bStretch) {
        if (bAspect) {
            // Example: a picture of 200 x 100 in 400 x 300 is limited by the width, so both axes
            // scale by 400 / 200. It is drawn 200 high and, centred, moved down by 50. Picture
            // point (10, 10) is then at (20, 70) in the window.
            const bool xLimited = static_cast<long long>(W) * ph <= static_cast<long long>(H) * pw;
            const long long num = xLimited ? W : H;
            const long long den = xLimited ? pw : ph;
            ax.num = ay.num = num;
            ax.den = ay.den = den;
            if (bCenter) {
                if (xLimited)
                    ay.off = (H - static_cast<int>(ph * num / den)) >> 1;
                else
                    ax.off = (W - static_cast<int>(pw * num / den)) >> 1;
            }
        } else {
            ax.num = W;
            ax.den = pw;
            ay.num = H;
            ay.den = ph;
        }
        return;
    }
    if (bCenter) {
        ax.off = W >= pw ? (W - pw) >> 1 : 0;
        // A picture higher than the window is not centred but keeps its lower edge in view: H =
        // 100 and ph = 150 give an offset of -50.
        ay.off = H >= ph ? (H - ph) >> 1 : H - ph;
        return;
    }
    if (bTile)
        return; // the first copy sits at the origin
    ay.off = H - ph;
}

} // namespace

CPoint CImage::PictureToWindow(CPoint point) const
{
    int W, H, pw, ph;
    MappingSizes(W, H, pw, ph);
    AxisMap ax, ay;
    AxisMaps(m_bStretchToFit, m_bMaintainAspect, m_bCenter, m_bTile, W, H, pw, ph, ax, ay);
    return CPoint(ax.Forward(point.x), ay.Forward(point.y));
}

// The result is not held within the picture: a click in the gap beside a centred picture gives a
// negative value or one past the picture's edge, which the hit test then has to deal with.
CPoint CImage::WindowToPicture(CPoint point) const
{
    int W, H, pw, ph;
    MappingSizes(W, H, pw, ph);
    AxisMap ax, ay;
    AxisMaps(m_bStretchToFit, m_bMaintainAspect, m_bCenter, m_bTile, W, H, pw, ph, ax, ay);
    return CPoint(ax.Back(point.x), ay.Back(point.y));
}

// Maps two opposite corners and keeps their order, so a rectangle stored upside down stays so.
// Callers that need a proper rectangle normalise it.
CRect CImage::PictureRectToWindow(int left, int top, int right, int bottom) const
{
    CPoint a = PictureToWindow(CPoint(left, top));
    CPoint b = PictureToWindow(CPoint(right, bottom));
    return CRect(a.x, a.y, b.x, b.y);
}

CRect CImage::WindowRectToPicture(int left, int top, int right, int bottom) const
{
    CPoint a = WindowToPicture(CPoint(left, top));
    CPoint b = WindowToPicture(CPoint(right, bottom));
    return CRect(a.x, a.y, b.x, b.y);
}

// ---------------------------------------------------------------------------
// Palettes (only on displays with a palette)

HPALETTE CImage::GetImagePalette(CDC* pDC, BOOL bRecreate)
{
    if (!pDC || GetDisplayPaletteSize() == 0)
        return nullptr;
    // Takes the reader's own palette handle by reference: the palette is made once, kept in the
    // reader and found again at the next drawing. bRecreate deletes the old one first, so that it
    // does not leak.
    auto forReader = [&](HPALETTE& hPalette, const BYTE* pDib) -> HPALETTE {
        if (bRecreate && hPalette) {
            DeleteObject(hPalette);
            hPalette = nullptr;
        }
        if (!hPalette && pDib)
            hPalette = CreateDibPalette(pDib, pDC, FALSE);
        return hPalette;
    };
    if (m_pGif)
        return forReader(m_pGif->m_hPalette, m_pGif->m_pDib);
    if (m_pDib)
        return forReader(m_pDib->m_hPalette, m_pDib->m_pDib);
    if (m_pPcx)
        return forReader(m_pPcx->m_hPalette, m_pPcx->m_pDib);
    if (m_pJpeg)
        return forReader(m_pJpeg->m_hPalette, m_pJpeg->m_pDib);
    if (m_pTiff)
        return forReader(m_pTiff->m_hPalette, m_pTiff->m_pDib);
    if (m_pPng)
        return forReader(m_pPng->m_hPalette, m_pPng->m_pDib);
    if (m_pMetaFile) {
        if (bRecreate && m_pMetaFile->m_hPalette) {
            DeleteObject(m_pMetaFile->m_hPalette);
            m_pMetaFile->m_hPalette = nullptr;
        }
        // A metafile has no DIB whose colours could fill a palette, so the system's halftone
        // palette is used.
        if (!m_pMetaFile->m_hPalette)
            m_pMetaFile->m_hPalette = CreateHalftonePalette(pDC->GetSafeHdc());
        return m_pMetaFile->m_hPalette;
    }
    return nullptr;
}

// Mode 0 realises in the foreground, 1 in the background, and any other value follows
// m_nPaletteMode. The result is the number of entries Windows mapped anew, which OnPaletteChanged
// uses to decide on a repaint. Except for a GIF, the palette must have been made by
// GetImagePalette beforehand.
UINT CImage::RealizeImagePalette(CDC* pDC, int nMode, int nSlot)
{
    if (!pDC || GetDisplayPaletteSize() == 0 || nSlot < 0 || nSlot > 1)
        return 0;
    HPALETTE hPalette = nullptr;
    if (m_pGif) {
        if (!m_pGif->m_hPalette)
            GetImagePalette(pDC, FALSE);
        hPalette = m_pGif->m_hPalette;
    } else if (m_pDib) {
        hPalette = m_pDib->m_hPalette;
    } else if (m_pPcx) {
        hPalette = m_pPcx->m_hPalette;
    } else if (m_pJpeg) {
        hPalette = m_pJpeg->m_hPalette;
    } else if (m_pTiff) {
        hPalette = m_pTiff->m_hPalette;
    } else if (m_pPng) {
        hPalette = m_pPng->m_hPalette;
    } else if (m_pMetaFile) {
        hPalette = m_pMetaFile->m_hPalette;
    }
    if (!hPalette)
        return 0;
    const BOOL bBackground = nMode == 0 ? FALSE : nMode == 1 ? TRUE : m_nPaletteMode != 0;
    HPALETTE hOld = ::SelectPalette(pDC->GetSafeHdc(), hPalette, bBackground);
    // Only the first palette replaced in a slot is remembered. A second call before RestorePalette
    // would otherwise store the image's own palette as the one to go back to. DrawImage uses slot
    // 0 for the memory context and slot 1 for the window.
    if (!m_hSavedPalette[nSlot])
        m_hSavedPalette[nSlot] = hOld;
    return ::RealizePalette(pDC->GetSafeHdc());
}

void CImage::RestorePalette(CDC* pDC, int nSlot)
{
    if (!pDC || nSlot < 0 || nSlot > 1 || !m_hSavedPalette[nSlot])
        return;
    ::SelectPalette(pDC->GetSafeHdc(), m_hSavedPalette[nSlot], TRUE);
    ::RealizePalette(pDC->GetSafeHdc());
    m_hSavedPalette[nSlot] = nullptr;
}

void CImage::OnPaletteChanged(CWnd*)
{
    if (!GetSafeHwnd())
        return;
    if (CDC* pDC = GetDC()) {
        if (RealizeImagePalette(pDC, 2, 0) > 0)
            Invalidate(FALSE);
        RestorePalette(pDC, 0);
        ReleaseDC(pDC);
    }
}

BOOL CImage::OnQueryNewPalette()
{
    if (!GetSafeHwnd())
        return FALSE;
    OnPaletteChanged(nullptr);
    return TRUE;
}

// ---------------------------------------------------------------------------
// Markers

void CImage::CreateMarkerWindows(CImageMarkerArray* pSource, BOOL bAppend)
{
    if (!pSource || !GetSafeHwnd())
        return;
    // The count is taken before the loop, since appending to m_markers while it is also the source
    // would make the loop run on without end.
    const int nCount = pSource->GetSize();
    for (int i = 0; i < nCount; ++i) {
        CImageMarker marker = pSource->GetAt(i);
        if (pSource == &m_markers && marker.m_pWindow)
            continue; // already shown
        // The copy must not carry the window of the source's marker, which belongs to the element
        // it came from.
        marker.m_pWindow = nullptr;
        marker.m_rcWindow = PictureRectToWindow(marker.m_rect.left, marker.m_rect.top, marker.m_rect.right,
                                                marker.m_rect.bottom);
        marker.m_rcWindow.NormalizeRect();
        auto* pWindow = new CTextMarkerWindow;
        pWindow->m_marker = marker;
        // The ids count up from 0x6000 across all image elements of the program, not per element.
        static UINT s_nNextId = 0x6000;
        pWindow->Create(marker.m_strText.GetString(), WS_CHILD | WS_VISIBLE, marker.m_rcWindow, this, s_nNextId++);
        // Windows passes the mouse messages of a disabled child on to its parent, so a click on a
        // marker reaches the hot spot beneath it.
        pWindow->EnableWindow(FALSE);
        marker.m_pWindow = pWindow;
        if (bAppend || i >= m_markers.GetSize())
            m_markers.Add(marker);
        else
            m_markers.SetAt(i, marker);
    }
}

// Runs from the end, because removing an entry moves all later ones down. The entries go with
// their windows, not just the windows.
void CImage::DeleteMarkerWindows()
{
    for (int i = m_markers.GetUpperBound(); i >= 0; --i) {
        delete m_markers.ElementAt(i).m_pWindow;
        m_markers.RemoveAt(i);
    }
}

void CImage::PositionMarkerWindows()
{
    int W, H, pw, ph;
    MappingSizes(W, H, pw, ph);
    for (int i = m_markers.GetUpperBound(); i >= 0; --i) {
        CImageMarker& marker = m_markers.ElementAt(i);
        CRect rc = PictureRectToWindow(marker.m_rect.left, marker.m_rect.top, marker.m_rect.right,
                                       marker.m_rect.bottom);
        rc.NormalizeRect();
        if (m_bMarkerOffset) {
            // Taking H - ph away undoes the lower-left anchoring that the mapping added for a
            // picture drawn 1:1: with H = 100 and ph = 150 the rectangle moves down by 50 and is
            // then counted from the picture's top.
            rc.OffsetRect(m_nMarkerOffsetX, m_nMarkerOffsetY - (H - ph));
        }
        marker.m_rcWindow = rc;
        if (marker.m_pWindow && marker.m_pWindow->GetSafeHwnd()) {
            // The marker window keeps a marker of its own, so the rectangle is updated in both
            // places.
            marker.m_pWindow->m_marker.m_rcWindow = rc;
            marker.m_pWindow->MoveMarkerWindow(&rc, TRUE);
        }
    }
}

// ---------------------------------------------------------------------------
// Mouse

void CImage::SendToOwner(UINT message, UINT nFlags, CPoint point)
{
    if (!m_pOwner || !m_pOwner->GetSafeHwnd())
        return;
    // The point is carried over by way of screen coordinates: with the element at (50, 40) in the
    // owner and no borders, a click at (10, 5) arrives as (60, 45).
    ClientToScreen(&point);
    m_pOwner->ScreenToClient(&point);
    m_pOwner->SendMessage(message, nFlags, MAKELPARAM(point.x, point.y));
}

// Looks up the region under the click and runs its action. The action may leave the page and
// destroy this element, so a caller that goes on afterwards must hold an alive token.
void CImage::HandleHotspotClick(UINT nFlags, CPoint point)
{
    if (m_hotspots.GetSize() == 0)
        return;
    const CPoint picture = WindowToPicture(point);
    const int nHit = m_hotspots.HitTest(picture.x, picture.y);
    if (nHit < 0)
        return;
    CPointArray* pRegion = m_hotspots.GetAt(nHit);
    StoreTrace("Hotspot %i Clicked", pRegion->m_nId);
    // The buttons and keys must match exactly, not just include the region's. A region set for the
    // left button alone (MK_LBUTTON, 1) does not fire while Ctrl is held, as the flags are then 1
    // + 8 = 9.
    if (static_cast<int>(nFlags) != pRegion->m_nFlags)
        return;
    m_nLastFiredRegion = nHit;
    // While an action runs, m_action is not replaced: a click on any region with matching flags
    // goes to the running one.
    if (m_action.IsRunning()) {
        // A second click on a running action stops it.
        if (ActionRunnerSlot())
            ActionRunnerSlot()(*this, m_action);
        else
            m_action.Execute();
        return;
    }
    // The action is copied into the element, because it can go on after this call, fed by OnTimer
    // through m_action.OnTimerTick.
    m_action = pRegion->m_action;
    if (m_action.m_nFunction == FA_UNDEFINED)
        return;
    if (ActionRunnerSlot()) {
        ActionRunnerSlot()(*this, m_action);
        return;
    }
    if (!m_pHost)
        return; // an element off the page (a dialog's preview) runs nothing
    // Every view saves its page before the action may leave it.
    m_pHost->OnSavePage();
    m_action.m_pView = m_pHost;
    m_action.m_pParentWnd = this;
    m_action.m_pPageStore = m_pStore;
    m_action.Execute();
}

// The modes are tested in a fixed order: passing the mouse on, drawing a hot spot, placing a
// marker, moving a selected element, selecting one, and only then running hot spots. A mode
// further down never sees a press that an earlier one has taken.
void CImage::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_bForwardMouse) {
        SendToOwner(WM_LBUTTONDOWN, nFlags, point);
        return;
    }
    if (m_bDefiningHotspot) {
        // Kind 0 is a rectangle dragged from this press to the release. Otherwise each press adds
        // a corner in window coordinates, and the right button ends the shape and converts the
        // corners.
        if (m_nShapeKind == 0) {
            m_rcRubber.SetRect(point.x, point.y, point.x, point.y);
        } else {
            if (m_scratchRegion.GetSize() == 0)
                m_rcRubber.SetRect(point.x, point.y, point.x, point.y);
            m_scratchRegion.Add(point.x, point.y);
            if (m_scratchRegion.GetSize() == 1)
                Invalidate(FALSE);
        }
        return;
    }
    if (m_bPlacingMarker) {
        m_rcMarker.SetRect(point.x, point.y, point.x, point.y);
        return;
    }
    if (!IsReaderMode() && m_bSelected) {
        g_bResized = FALSE;
        m_tracker.m_rcReach = CRect(1, 1, 2, 2); // as the window is moved below
        if (m_tracker.Track(this, point.x, point.y, TRUE, m_pOwner)) {
            // Undoes the inset set by SetTrackerRect: a tracked (1, 1, 98, 78) becomes (0, 0, 100,
            // 80), the full window. It is then turned into the parent's coordinates, which
            // SetImageWindowPos expects.
            CRect rc = m_tracker.m_rect;
            rc.left -= 1;
            rc.top -= 1;
            rc.right += 2;
            rc.bottom += 2;
            ClientToScreen(&rc);
            if (CWnd* pParent = GetParent())
                pParent->ScreenToClient(&rc);
            SetImageWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
            m_nX = rc.left;
            m_nY = rc.top;
            m_nWidth = rc.Width();
            m_nHeight = rc.Height();
            m_Record.SetModified(TRUE);
            PositionMarkerWindows();
            // Cleared again, because a paint during the move may have used up the one automatic
            // resize; the paint that follows may then fit the window to the picture.
            g_bResized = FALSE;
            MarkCourseModified();
        }
        Invalidate(FALSE);
        return;
    }
    if (!IsReaderMode() && m_pHost && m_bCreated) {
        // An author's first press on a picture of the page selects it; the
        // next presses move and resize it.
        g_bResized = FALSE;
        SelectForEditing();
        return;
    }
    if (!IsReaderMode())
        g_bResized = FALSE;
    // The token outlives the element. If the action destroyed it, no member may be touched after
    // this point.
    auto alive = GetAliveToken();
    HandleHotspotClick(nFlags, point);
    if (!*alive)
        return;
    // A click also steps a GIF forward by one frame, even when its loops are done; a reader's
    // right click steps it back.
    StepGifAnimation(TRUE, TRUE);
    if (m_pOwner)
        SendToOwner(WM_LBUTTONDOWN, nFlags, point);
}

void CImage::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    if (m_bForwardMouse) {
        SendToOwner(WM_LBUTTONDBLCLK, nFlags, point);
        return;
    }
    // The extra flag lets only regions set for a double click match. Windows sends the first press
    // as a plain button-down, so a region for single clicks has already had its chance by then.
    HandleHotspotClick(nFlags | HOTSPOT_DOUBLECLICK, point);
}

void CImage::OnRButtonDblClk(UINT nFlags, CPoint point)
{
    HandleHotspotClick(nFlags | HOTSPOT_DOUBLECLICK, point);
}

// Common end of both drawing modes: clears them, gives back the mouse, but only if this window
// still holds it, and restores the cursor.
void CImage::EndShape()
{
    m_bDefiningHotspot = FALSE;
    m_bPlacingMarker = FALSE;
    if (GetCapture() == this)
        ::ReleaseCapture();
    if (m_hSavedCursor)
        ::SetCursor(m_hSavedCursor);
}

void CImage::OnRButtonDown(UINT nFlags, CPoint point)
{
    CWnd::OnRButtonDown(nFlags, point);
    if (IsReaderMode()) {
        auto alive = GetAliveToken();
        HandleHotspotClick(nFlags, point);
        if (*alive)
            StepGifAnimation(TRUE, FALSE);
        return;
    }
    if (m_bDefiningHotspot && m_nShapeKind == 1) {
        EndShape();
        // The corners were gathered in window coordinates and are converted in place before they
        // are stored, since regions are kept in picture pixels and must follow a later change of
        // size.
        for (int i = 0; i < m_scratchRegion.GetSize(); ++i) {
            CPoint p = WindowToPicture(m_scratchRegion.GetAt(i));
            m_scratchRegion.SetAt(i, p.x, p.y);
        }
        m_hotspots.Add(m_scratchRegion);
        if (m_pOwner && m_nShapeCommand) {
            // The command is taken and cleared before it is sent. SendMessage runs the handler at
            // once, and that handler may start the next definition and set a new command, which
            // clearing afterwards would wipe out.
            const UINT nCommand = m_nShapeCommand;
            m_nShapeCommand = 0;
            m_pOwner->SendMessage(WM_COMMAND, nCommand, 0);
        }
        Invalidate(FALSE);
        return;
    }
    if (m_bContextMenu)
        ShowContextMenu(point);
}

void CImage::DrawRubber(CDC* pDC)
{
    if (m_nShapeKind == 0) {
        pDC->MoveTo(m_rcRubber.left, m_rcRubber.top);
        pDC->LineTo(m_rcRubber.right, m_rcRubber.top);
        pDC->LineTo(m_rcRubber.right, m_rcRubber.bottom);
        pDC->LineTo(m_rcRubber.left, m_rcRubber.bottom);
        pDC->LineTo(m_rcRubber.left, m_rcRubber.top);
        return;
    }
    const int n = m_scratchRegion.GetSize();
    if (n == 0)
        return;
    pDC->MoveTo(m_scratchRegion.GetAt(0));
    for (int i = 1; i < n; ++i)
        pDC->LineTo(m_scratchRegion.GetAt(i));
    pDC->LineTo(m_rcRubber.right, m_rcRubber.bottom);
    // The closing line is drawn only from two corners on. With a single corner it would retrace
    // the line just drawn and, in the inverting mode, erase it.
    if (n >= 2)
        pDC->LineTo(m_scratchRegion.GetAt(0));
}

void CImage::DrawMarkerShape(CDC* pDC)
{
    const CRect& r = m_rcMarker;
    if (m_nMarkerShape == 1) {
        pDC->MoveTo(r.left, r.top);
        pDC->LineTo(r.right, r.bottom);
    } else if (m_nMarkerShape == 3) {
        const int cx = (r.left + r.right) / 2;
        // An arc whose start and end are the same point is drawn as a full ellipse.
        pDC->Arc(r.left, r.top, r.right, r.bottom, cx, r.top, cx, r.top);
    } else {
        pDC->MoveTo(r.left, r.top);
        pDC->LineTo(r.right, r.top);
        pDC->LineTo(r.right, r.bottom);
        pDC->LineTo(r.left, r.bottom);
        pDC->LineTo(r.left, r.top);
    }
}

void CImage::OnMouseMove(UINT nFlags, CPoint point)
{
    // A left edge of -1 means that no press has set a starting point yet, so moving the mouse
    // before the first press draws nothing.
    const BOOL bRubber = m_bDefiningHotspot &&
                         ((m_nShapeKind == 0 && m_rcRubber.left != -1) ||
                          (m_nShapeKind == 1 && m_scratchRegion.GetSize() > 0));
    const BOOL bMarker = m_bPlacingMarker && m_rcMarker.left != -1;
    if (bRubber || bMarker) {
        if (CDC* pDC = GetDC()) {
            CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
            CPen* pOld = pDC->SelectObject(&pen);
            // R2_NOT inverts the pixels, so drawing the same shape twice restores them. Each move
            // therefore draws the old shape first, to remove it, and then the new one; the end
            // point must not change in between.
            const int nOldRop = pDC->SetROP2(R2_NOT);
            if (bRubber) {
                DrawRubber(pDC);
                m_rcRubber.right = point.x;
                m_rcRubber.bottom = point.y;
                DrawRubber(pDC);
            } else {
                DrawMarkerShape(pDC);
                m_rcMarker.right = point.x;
                m_rcMarker.bottom = point.y;
                DrawMarkerShape(pDC);
            }
            pDC->SetROP2(nOldRop);
            pDC->SelectObject(pOld);
            ReleaseDC(pDC);
        }
    }
    CWnd::OnMouseMove(nFlags, point);
}

void CImage::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_bDefiningHotspot && m_nShapeKind == 0 && m_rcRubber.left != -1) {
        m_rcRubber.right = point.x;
        m_rcRubber.bottom = point.y;
        m_rcRubber.NormalizeRect();
        // A click without dragging still gives a region of 5 x 5. The minimum is in window pixels,
        // so in picture pixels it depends on the scale.
        if (m_rcRubber.Width() < 5)
            m_rcRubber.right = m_rcRubber.left + 5;
        if (m_rcRubber.Height() < 5)
            m_rcRubber.bottom = m_rcRubber.top + 5;
        EndShape();
        m_scratchRegion.SetSize(0);
        const CPoint corners[4] = {{m_rcRubber.left, m_rcRubber.top},
                                   {m_rcRubber.right, m_rcRubber.top},
                                   {m_rcRubber.right, m_rcRubber.bottom},
                                   {m_rcRubber.left, m_rcRubber.bottom}};
        for (const CPoint& c : corners) {
            CPoint p = WindowToPicture(c);
            m_scratchRegion.Add(p.x, p.y);
        }
        m_hotspots.Add(m_scratchRegion);
        m_rcRubber.SetRect(-1, -1, -1, -1);
        if (m_pOwner && m_nShapeCommand) {
            // Posted, so the owner handles it after this message is done; clearing the command
            // afterwards therefore cannot harm a new definition.
            m_pOwner->PostMessage(WM_COMMAND, m_nShapeCommand, 0);
            m_nShapeCommand = 0;
        }
        Invalidate(FALSE);
    } else if (m_bPlacingMarker && m_rcMarker.left != -1) {
        // The marker's rectangle stays in window coordinates and is not normalised, so a line
        // keeps the direction in which it was drawn.
        m_rcMarker.right = point.x;
        m_rcMarker.bottom = point.y;
        EndShape();
        if (m_pOwner && m_nMarkerCommand) {
            m_pOwner->PostMessage(WM_COMMAND, m_nMarkerCommand, 0);
            m_nMarkerCommand = 0;
        }
    }
    CWnd::OnLButtonUp(nFlags, point);
}

BOOL CImage::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (!IsReaderMode() && IsWindowEnabled() && m_bSelected && m_tracker.SetCursor(this, nHitTest))
        return TRUE;
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

// Puts the element into drawing mode; nCommand is sent to the owner when the region is finished.
// The shape is not chosen here: m_nShapeKind stays as the caller left it.
void CImage::StartHotspotDefinition(UINT nCommand)
{
    m_scratchRegion.SetSize(0);
    m_scratchRegion.Reset();
    m_nShapeCommand = nCommand;
    m_bDefiningHotspot = TRUE;
    m_rcRubber.SetRect(-1, -1, -1, -1);
    // SetCursor returns the cursor shown before, which EndShape puts back. Without a cursor of its
    // own, the call serves only to learn the present one, and that is set again at once.
    m_hSavedCursor = ::SetCursor(m_hDefineCursor ? m_hDefineCursor : nullptr);
    if (!m_hDefineCursor)
        ::SetCursor(m_hSavedCursor);
    // With the mouse captured, a drag that leaves the window is still followed and its release
    // still arrives here.
    SetCapture();
}

void CImage::StartMarkerPlacement(UINT nCommand, int nShape)
{
    m_nMarkerShape = nShape;
    m_nMarkerCommand = nCommand;
    m_bPlacingMarker = TRUE;
    m_rcMarker.SetRect(-1, -1, -1, -1);
    m_hSavedCursor = ::SetCursor(m_hDefineCursor ? m_hDefineCursor : nullptr);
    if (!m_hDefineCursor)
        ::SetCursor(m_hSavedCursor);
    SetCapture();
}

// ---------------------------------------------------------------------------
// Timers and blinking

void CImage::OnTimer(UINT_PTR nIDEvent)
{
    CWnd::OnTimer(nIDEvent);
    // An action or message started from a tick can run a message loop of its own, and the timer
    // would then come in again in the middle. Such ticks are dropped.
    if (m_nTimerDepth > 0)
        return;
    ++m_nTimerDepth;
    auto alive = GetAliveToken();
    if (nIDEvent == IMAGE_TIMER_GIF) {
        // The frame timer serves for one frame: loading the next one starts it again with that
        // frame's delay, or not at all when the delay is 0.
        KillTimer(IMAGE_TIMER_GIF);
        m_nFrameTimer = 0;
        if (m_pGif)
            StepGifAnimation(FALSE, TRUE);
    } else if (nIDEvent == IMAGE_TIMER_TICK) {
        // Posted rather than called, so blinking is done through OnCommand after this handler has
        // finished.
        PostMessage(WM_COMMAND, ID_IMAGE_BLINK, 0);
        m_action.OnTimerTick();
    }
    if (*alive && m_pAnimator)
        m_pAnimator->OnTimer(nIDEvent);
    // Leaves without lowering the depth, since the member went with the element.
    if (!*alive)
        return;
    if (!IsReaderMode() && m_bSelected)
        m_tracker.DrawDashedFrame(this, nullptr);
    --m_nTimerDepth;
}

void CImage::DrawHotspotOutlines(CDC* pDC, BOOL bColoured)
{
    // Hiding the editing marks applies to authors; a reader's outlines are ruled by
    // m_bShowOutlines in OnBlink.
    if (!pDC || (EditingMarksHidden() && !IsReaderMode()))
        return;
    for (int i = 0; i < m_hotspots.GetSize(); ++i) {
        const CPointArray* pRegion = m_hotspots.GetAt(i);
        const int n = pRegion->GetSize();
        if (n < 2)
            continue;
        COLORREF colour = RGB(0, 0, 0);
        // OnBlink alternates between black and colour, which makes the dotted outlines flash. The
        // highlighted region is red and the others green.
        if (bColoured)
            colour = i == m_nHighlightedRegion ? RGB(255, 0, 0) : RGB(0, 255, 0);
        CPen pen(PS_DOT, 1, colour);
        CPen* pOld = pDC->SelectObject(&pen);
        pDC->MoveTo(PictureToWindow(pRegion->GetAt(0)));
        for (int k = 1; k < n; ++k)
            pDC->LineTo(PictureToWindow(pRegion->GetAt(k)));
        pDC->LineTo(PictureToWindow(pRegion->GetAt(0)));
        pDC->SelectObject(pOld);
    }
}

void CImage::OnBlink()
{
    if (g_nBlinkDepth > 0)
        return;
    ++g_nBlinkDepth;
    ++m_nBlinkCounter;
    const BOOL bReader = IsReaderMode();
    // Markers are dealt with only while bit 2 of the counter is clear, so on counts 4 and 5, then
    // 8 and 9, with the two ticks between left alone. For a reader m_bMarkersVisible says what
    // comes next: TRUE shows all, FALSE hides the blinking ones. For an author hidden markers are
    // brought back and stay.
    if ((m_nBlinkCounter & 2) == 0) {
        if (bReader) {
            if (m_bMarkersVisible)
                m_markers.ShowAll();
            else
                m_markers.HideBlinking();
            m_bMarkersVisible = !m_bMarkersVisible;
        } else if (!m_bMarkersVisible) {
            m_markers.ShowAll();
            m_bMarkersVisible = TRUE;
        }
    }
    if ((!bReader || m_bShowOutlines) && m_hotspots.GetSize() > 0 && GetSafeHwnd()) {
        if (CDC* pDC = GetDC()) {
            DrawHotspotOutlines(pDC, (m_nBlinkCounter & 1) != 0);
            ReleaseDC(pDC);
        }
    }
    --g_nBlinkDepth;
}

// ---------------------------------------------------------------------------
// Scrolling

namespace {
int ScrollTo(int nPos, UINT nCode, UINT nThumb, int nPage)
{
    switch (nCode) {
    case SB_LINEUP: nPos -= 20; break;
    case SB_LINEDOWN: nPos += 20; break;
    case SB_PAGEUP: nPos -= nPage; break;
    case SB_PAGEDOWN: nPos += nPage; break;
    case SB_TOP: nPos = 0; break;
    case SB_BOTTOM: nPos = 100; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: nPos = static_cast<int>(nThumb); break;
    default: return nPos;
    }
    // Positions run from 0 to 100: from 90, a line down gives 110 and is held at 100. Codes not
    // listed, such as the end of scrolling, return the position unchanged.
    return std::clamp(nPos, 0, 100);
}
} // namespace

void CImage::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    m_nScrollPosV = ScrollTo(m_nScrollPosV, nSBCode, nPos, m_nVertPageStep);
    SetScrollPos(SB_VERT, m_nScrollPosV);
    PositionMarkerWindows();
    Invalidate(FALSE);
    CWnd::OnVScroll(nSBCode, nPos, pScrollBar);
}

void CImage::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    m_nScrollPosH = ScrollTo(m_nScrollPosH, nSBCode, nPos, m_nHorzPageStep);
    SetScrollPos(SB_HORZ, m_nScrollPosH);
    PositionMarkerWindows();
    Invalidate(FALSE);
    CWnd::OnHScroll(nSBCode, nPos, pScrollBar);
}

// ---------------------------------------------------------------------------
// Commands

BOOL CImage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case ID_IMAGE_BLINK: OnBlink(); return TRUE;
    case ID_IMAGE_SELECT: OnImageSelect(); return TRUE;
    case ID_IMAGE_MARKERS: OnMarkers(); return TRUE;
    case ID_IMAGE_HOTSPOTS: OnHotSpots(); return TRUE;
    case ID_IMAGE_DELETE: OnDeleteImage(); return TRUE;
    case ID_IMAGE_AUTORESIZE: OnAutoResize(); return TRUE;
    case ID_IMAGE_EFFECTS: return TRUE;
    case ID_IMAGE_TECHSUPPORT: OnTechSupport(); return TRUE;
    case ID_IMAGE_TRANSITION: EditTransition(); return TRUE;
    default: break;
    }
    return CWnd::OnCommand(wParam, lParam);
}

void CImage::ShowContextMenu(CPoint point)
{
    CMenu menu;
    if (!menu.LoadMenu(IDR_IMAGE_MENU))
        return;
    CMenu* pPopup = menu.GetSubMenu(0);
    if (!pPopup)
        return;
    if (m_bAutoResize)
        pPopup->CheckMenuItem(ID_IMAGE_AUTORESIZE, MF_BYCOMMAND | MF_CHECKED);
    // An element that is not selected offers no editing of its contents. Deletion goes too, unless
    // the owner asked to keep it.
    if (!m_bSelected) {
        pPopup->DeleteMenu(ID_IMAGE_MARKERS, MF_BYCOMMAND);
        pPopup->DeleteMenu(ID_IMAGE_HOTSPOTS, MF_BYCOMMAND);
        pPopup->DeleteMenu(ID_IMAGE_AUTORESIZE, MF_BYCOMMAND);
        pPopup->DeleteMenu(ID_IMAGE_EFFECTS, MF_BYCOMMAND);
        if (!m_bKeepDeleteImage)
            pPopup->DeleteMenu(ID_IMAGE_DELETE, MF_BYCOMMAND);
    }
    ClientToScreen(&point);
    // With TPM_RETURNCMD the choice comes back as the result instead of a message, and 0 means
    // that the menu was closed without one. The position must be in screen coordinates.
    const UINT nCommand = static_cast<UINT>(
        pPopup->TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN, point.x, point.y, this));
    if (nCommand == ID_IMAGE_TRANSITION)
        EditTransition();
    else if (nCommand != 0)
        OnCommand(nCommand, 0);
}

// Keeps at most one selected image among the children of one parent. A film is placed again on
// both the old and the new selection, because its window leaves room for the handles only while
// selected.
void CImage::SelectForEditing()
{
    if (CWnd* pParent = GetParent()) {
        for (CWnd* p = pParent->GetWindow(GW_CHILD); p; p = p->GetWindow(GW_HWNDNEXT)) {
            auto* pOther = dynamic_cast<CImage*>(p);
            if (pOther && pOther != this && pOther->m_bSelected) {
                pOther->m_bSelected = FALSE;
                pOther->PlaceFilmDisplay();
                pOther->Invalidate(FALSE);
            }
        }
    }
    m_bSelected = TRUE;
    PlaceFilmDisplay();
    Invalidate(FALSE);
}

int CImage::EditTransition()
{
    if (!TransitionEditorSlot())
        return IDCANCEL;
    // The editor works on a copy, so a cancelled dialog leaves the element's transition as it was.
    ImageTransition transition = m_effects.transition;
    if (TransitionEditorSlot()(*this, transition) != IDOK)
        return IDCANCEL;
    m_effects.transition = transition;
    m_Record.SetModified(TRUE);
    MarkCourseModified();
    return IDOK;
}

void CImage::MarkCourseModified()
{
    if (m_pHost)
        m_pHost->ElementChanged();
}

// Lets the page's host show its chooser, starting from the element's present display settings, and
// takes the settings back only when a file was chosen. Passing no pbCleared means that clearing is
// not offered.
BOOL CImage::ChooseWithHost(CString& strPath, BOOL* pbCleared)
{
    if (!m_pHost)
        return FALSE;
    MediaChooserOptions options;
    options.bAllowClear = pbCleared != nullptr;
    options.bMaintainAspectRatio = m_bMaintainAspect;
    options.bStretchToFit = m_bStretchToFit;
    options.bAutoDisplay = m_bAutoDisplay;
    options.bCenter = m_bCenter;
    // The chooser knows the stretch mode only as line art or not: mode 1 is line art, and what
    // comes back is stored as 1 or 0.
    options.bLineArt = m_nStretchMode == 1;
    options.bTile = m_bTile;
    options.bPlayContinuously = m_bPlayContinuously;
    // A picture that shows a film is given another film; any other picture
    // another picture.
    const int nKind = IsFilmFileName(m_strFileName) ? MEDIA_CHOOSER_VIDEO : MEDIA_CHOOSER_IMAGES;
    options.bFilmsOnly = nKind == MEDIA_CHOOSER_VIDEO;
    if (!m_pHost->ChooseMediaFile(nKind, options, strPath)) {
        if (pbCleared)
            *pbCleared = options.bCleared;
        return FALSE;
    }
    m_bMaintainAspect = options.bMaintainAspectRatio;
    m_bStretchToFit = options.bStretchToFit;
    m_bAutoDisplay = options.bAutoDisplay;
    m_bCenter = options.bCenter;
    m_nStretchMode = options.bLineArt ? 1 : 0;
    m_bTile = options.bTile;
    m_bPlayContinuously = options.bPlayContinuously;
    return TRUE;
}

// Runs in steps that can each be undone: choose, free the old picture, check the new one, copy it
// into the course, load it. When the check, the copy or the load fails, keepOld brings the former
// picture back.
void CImage::OnImageSelect()
{
    CString path = m_strFileName;
    BOOL bCleared = FALSE;
    const BOOL bChosen = ChooserSlot() ? ChooserSlot()(*this, path, bCleared) : ChooseWithHost(path, &bCleared);
    if (bChosen) {
        const CString strOld = m_strFileName;
        // The picture goes into the course under its file name, and the
        // element names it so, so that the course does not need the disk.
        MediaMemberChoice member;
        member.strName = path;
        // Held means that no copy is needed. Without a store there is nothing to copy into, and
        // the element goes on using the chosen path.
        member.bHeld = TRUE;
        if (m_pStore)
            member = ChooseMediaMember(m_pStore, path);
        // Frees first, because a reader still held would make the load of the old file return
        // without reading it. The name is restored by hand, since a failed load has already put
        // the new one in its place.
        auto keepOld = [&]() {
            FreeImage();
            m_strFileName = strOld;
            if (!strOld.IsEmpty())
                SetImageFile(strOld.GetString());
            Invalidate(FALSE);
        };
        // The new picture takes the place of the one shown now in the page's
        // budget; one too large to show, or one that cannot be shown at
        // all, is told before any of it is written into the course, and the
        // picture keeps the one it had.
        FreeImage();
        const PlacingCheck check = CheckForPage(path, m_pStore, m_pHost);
        if (!check.Fits()) {
            const CString text = (check.result == PlacingCheck::Result::Damaged ? check.strText
                                                                                 : TooLargeText(member.strName, check.why)) +
                                 "\nThe picture keeps the one it showed.";
            if (m_tellProblem)
                m_tellProblem(text);
            else
                AfxMessageBox(text, MB_OK | MB_ICONSTOP);
            keepOld();
            return;
        }
        if (m_pStore) {
            CAppFile file;
            BOOL bCopied = member.bHeld;
            try {
                // An import that throws counts as one that did not copy. The exception object
                // belongs to the catcher and is released with Delete.
                if (!bCopied)
                    bCopied = file.ImportFile(m_pStore, path.GetString(), member.strName.GetString());
            } catch (CException* e) {
                e->Delete();
            }
            if (!bCopied) {
                CString text;
                text.Format("Can't copy %s into course.", path.GetString());
                AfxMessageBox(text, MB_OK | MB_ICONSTOP);
                keepOld();
                return;
            }
            path = member.strName;
        }
        m_strFileName = path;
        SetImageFile(path.GetString());
        if (m_bRefusedForMemory || m_bUnshown) {
            // Refused after all: the picture keeps the one it had, and the
            // copy made for the new one goes again. One that cannot be
            // shown was told as it was loaded.
            if (m_bRefusedForMemory) {
                const CString text = TooLargeText(path, m_refusal) + "\nThe picture keeps the one it showed.";
                if (m_tellProblem)
                    m_tellProblem(text);
                else
                    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
            }
            // The copy is removed only if this call made it. One that the course already held may
            // be in use elsewhere, and one with the old picture's name is needed by keepOld just
            // below.
            if (m_pStore && !member.bHeld && path != strOld && CAppFile::SubFileExists(m_pStore, path))
                CPmtSubFile(m_pStore).Delete(path);
            keepOld();
            return;
        }
        m_Record.SetModified(TRUE);
        MarkCourseModified();
        Invalidate(FALSE);
    } else if (bCleared) {
        FreeImage();
        m_strFileName.Empty();
        Invalidate(FALSE);
    }
}

void CImage::OnHotSpots()
{
    if (HotspotEditorSlot() && HotspotEditorSlot()(*this) == IDOK) {
        m_Record.SetModified(TRUE);
        MarkCourseModified();
    }
    Invalidate(FALSE);
}

void CImage::OnMarkers()
{
    if (MarkerEditorSlot() && MarkerEditorSlot()(*this) == IDOK) {
        m_Record.SetModified(TRUE);
        MarkCourseModified();
    }
}

void CImage::OnDeleteImage()
{
    if (AppMessageBox("Confirm Deletion from Book", MB_OKCANCEL | MB_ICONQUESTION, "ImageDeletion") == IDCANCEL)
        return;
    m_bDeleted = TRUE;
    // Posted: the page deletes this element, which must not happen while its
    // own menu command is still running.
    if (m_pOwner)
        m_pOwner->PostMessage(WM_COMMAND, ID_IMAGE_DELETE, reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

void CImage::OnAutoResize()
{
    m_bAutoResize = !m_bAutoResize;
    PositionMarkerWindows();
    Invalidate(FALSE);
}

void CImage::OnTechSupport()
{
    // The members are written into the record first, so the dialog lists the element as it stands
    // now and not as it was last saved.
    UpdateDataChunk(1);
    CChunkListDlg dlg(this);
    dlg.m_record = m_Record;
    dlg.DoModal();
}
