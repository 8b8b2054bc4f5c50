/*
 * Runs one media device inside a child window. Open sets up the device, Play, Stop, Seek and the
 * rest pass commands to it, and OnPaint draws its current picture with a play bar below. Callers
 * count in frames or milliseconds, as m_bFrames says, while the device works in milliseconds;
 * ToUnits and ToMs convert between the two. Two timers poll the mode for the owner and redraw the
 * bar, and WindowProc takes the device's own messages about loading and the end of a play.
 * Playback commands that need the device give -1 when it or the window is missing.
 */
#include "media/MciWndBase.h"

#include "images/PictureProblems.h"
#include "media/Wave.h"
#include "platform/core/Modal.h"
#include "platform/gdi/Brush.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Pen.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Messages.h"
#include "platform/ui/PaintDC.h"
#include "store/AppFile.h"

#include <algorithm>
#include <cstdint>

namespace {

// OnTimer tells the two timers apart by these ids, so they must differ. Setting a timer again
// under the same id restarts it and adds no second one.
constexpr UINT_PTR kModeTimer = 10;
constexpr UINT_PTR kPlaybarTimer = 11;
// Shared by OnPaint, which draws the button, and PlaybarClick, which tests for it, so that what is
// drawn and what reacts stay the same place.
constexpr int kButtonWidth = 28;

} // namespace

CMciWndBase::CMciWndBase() = default;

CMciWndBase::~CMciWndBase()
{
    // The device goes first because it may be reading through m_IoBuffer, and both go before the
    // window whose handle the device was given.
    m_pDevice.reset();
    m_IoBuffer.Close();
    if (GetSafeHwnd())
        DestroyWindow();
}

int CMciWndBase::Create(DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID)
{
    // One DWORD carries two sets of flags. WS_CHILD with MCIWNDF_NOPLAYBAR is 0x40000002: 0x0002
    // is kept here, and 0x40000000 goes on to the real window, which must not see the low word.
    m_dwMciStyles = dwStyle & 0xFFFF;
    if (!CWnd::Create(nullptr, "MCIWnd", (dwStyle & 0xFFFF0000) | WS_CLIPSIBLINGS, rect, pParent, nID))
        return 0;
    MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, FALSE);
    m_pParent = pParent;
    // The mode timer starts just here, so an owner set after Create is not told of a stop.
    if (m_pOwner)
        m_nTimerId = SetTimer(kModeTimer, 500, nullptr);
    return 1;
}

int CMciWndBase::Open(const CString& strPath, CPmtStore* pStore, BOOL bWait)
{
    if (!GetSafeHwnd())
        return -1;
    // The old media is closed before anything can fail, so a failed open leaves an empty window
    // and not the previous film under a new request.
    CloseMedia();
    CString name = strPath;
    // A name the store does not hold, or a buffer that fails to open, is no error yet: the plain
    // path is then tried as a disk file.
    if (pStore && CAppFile::SubFileExists(pStore, strPath) && m_IoBuffer.Open(pStore) >= 0)
        name = m_IoBuffer.MakeName(strPath);
    DWORD error = 0;
    m_pDevice = platform::MediaDevice::Open(name, platform::MediaDevice::Type::Auto, error, bWait != FALSE);
    if (!m_pDevice) {
        // Without a device nothing reads the buffer any more, so it is closed before the message
        // box holds up this call.
        m_IoBuffer.Close();
        if (TellsFailureOf(strPath, pStore)) {
            CString text;
            text.Format("%s\n\n%s", platform::MediaDevice::ErrorText(error).GetString(), strPath.GetString());
            AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        }
        Invalidate(TRUE);
        return int(error);
    }
    // The caller's path is kept, not the name made by the buffer, since GetFileName returns it and
    // OnMediaStatus shows it to the user.
    m_strOpenName = strPath;
    m_pOpenStore = pStore;
    m_pDevice->SetFrameWindow(m_hWnd);
    // ToUnits reads m_bFrames, so the flag is settled before the length is converted.
    // OnMediaStatus repeats both steps when the device reports that it is ready.
    m_bFrames = m_pDevice->GetFrameRate() > 0;
    Realize();
    m_nLength = ToUnits(m_pDevice->GetLength());
    Home();
    if (!(m_dwMciStyles & MCIWNDF_NOPLAYBAR))
        SetTimer(kPlaybarTimer, 250, nullptr);
    Invalidate(TRUE);
    return 0;
}

int CMciWndBase::Destroy()
{
    if (!GetSafeHwnd())
        return -1;
    CloseMedia();
    DestroyWindow();
    return 0;
}

int CMciWndBase::CloseMedia()
{
    if (!GetSafeHwnd())
        return -1;
    // The device is released before the buffer it may read from. The window is not redrawn here;
    // Open and OnMediaStatus invalidate it themselves. With nothing open the call just resets the
    // same fields.
    m_pDevice.reset();
    m_IoBuffer.Close();
    m_strOpenName.Empty();
    m_pOpenStore = nullptr;
    m_nLength = 0;
    return 0;
}

int CMciWndBase::GetMode() const
{
    if (!GetSafeHwnd())
        return -1;
    // Having no device is a mode of its own here, apart from the -1 of a missing window.
    // GetModeText shows both as "No Device".
    return m_pDevice ? int(m_pDevice->GetMode()) : int(MCI_MODE_NOT_READY);
}

int CMciWndBase::Play()
{
    if (!GetSafeHwnd() || !m_pDevice)
        return -1;
    // SetRepeat just stores m_nRepeat, so a change counts from the next Play. The window handle is
    // where MM_MCINOTIFY arrives at the end of the play.
    const int result = int(m_pDevice->Play(m_nRepeat, m_hWnd));
    Invalidate(FALSE);
    return result;
}

int CMciWndBase::PlayReverse()
{
    // Two kinds of failure: -1 says there is no window, the MCI code says that the window exists
    // but cannot do this. Record answers in the same way.
    return GetSafeHwnd() ? int(MCIERR_UNSUPPORTED_FUNCTION) : -1;
}

int CMciWndBase::Record()
{
    return GetSafeHwnd() ? int(MCIERR_UNSUPPORTED_FUNCTION) : -1;
}

int CMciWndBase::Stop()
{
    if (!GetSafeHwnd() || !m_pDevice)
        return -1;
    const int result = int(m_pDevice->Stop());
    // Stopping also rewinds. The result returned is that of the stop; a failed rewind is not
    // reported.
    Home();
    Invalidate(FALSE);
    return result;
}

int CMciWndBase::Pause()
{
    if (!GetSafeHwnd() || !m_pDevice)
        return -1;
    return int(m_pDevice->Pause());
}

int CMciWndBase::Resume()
{
    if (!GetSafeHwnd() || !m_pDevice)
        return -1;
    return int(m_pDevice->Resume());
}

int CMciWndBase::Home()
{
    if (!GetSafeHwnd() || !m_pDevice)
        return -1;
    return int(m_pDevice->Seek(0));
}

int CMciWndBase::End()
{
    if (!GetSafeHwnd() || !m_pDevice)
        return -1;
    return int(m_pDevice->SeekToEnd());
}

int CMciWndBase::Seek(LONG lFrame)
{
    if (!GetSafeHwnd() || !m_pDevice)
        return -1;
    // Positions run from 0 to m_nLength - 1: with a length of 100, 99 is accepted and 100 gives
    // -1. While the length is still 0 the max lets position 0 through, so going to the start
    // works.
    if (lFrame < 0 || lFrame >= std::max<LONG>(m_nLength, 1))
        return -1;
    return int(m_pDevice->Seek(ToMs(lFrame)));
}

int CMciWndBase::Step(LONG n)
{
    if (!GetSafeHwnd() || !m_pDevice)
        return -1;
    // A step past either end stops at that end, where Seek would refuse it. With a length of 100,
    // 5 from position 98 would give 103 and goes to 99, and -5 from position 3 goes to 0. With a
    // length of 0 the inner max keeps the target from being -1.
    const LONG position = GetPosition();
    if (n < 0 && position + n < 0)
        return int(m_pDevice->Seek(0));
    if (n >= 0 && position + n > m_nLength - 1)
        return int(m_pDevice->Seek(ToMs(std::max<LONG>(0, m_nLength - 1))));
    return int(m_pDevice->Seek(ToMs(position + n)));
}

LONG CMciWndBase::GetPosition() const
{
    if (!GetSafeHwnd() || !m_pDevice)
        return -1;
    return ToUnits(m_pDevice->GetPosition());
}

CRect CMciWndBase::GetSourceRect() const
{
    // Callers size windows from this, as the video action player does, so a missing device or
    // unknown size gives a usable rectangle and not an empty one.
    if (!GetSafeHwnd() || !m_pDevice)
        return CRect(0, 0, 320, 240);
    const SIZE size = m_pDevice->GetSourceSize();
    if (size.cx <= 0 || size.cy <= 0)
        return CRect(0, 0, 320, 240);
    return CRect(0, 0, size.cx, size.cy);
}

int CMciWndBase::Realize()
{
    // The display is true colour: there is no palette to realize.
    return GetSafeHwnd() ? 0 : -1;
}

int CMciWndBase::SetZoom(int nZoom)
{
    if (!GetSafeHwnd())
        return -1;
    m_nZoom = nZoom;
    return nZoom;
}

int CMciWndBase::SetRepeat(BOOL bRepeat)
{
    // Stored even without a window, so it can be set before Create; the -1 then just reports that
    // the window is missing.
    m_nRepeat = bRepeat ? 1 : 0;
    return GetSafeHwnd() ? 0 : -1;
}

int CMciWndBase::GetRepeat() const
{
    return GetSafeHwnd() ? m_nRepeat : 0;
}

DWORD CMciWndBase::GetStyles() const
{
    return GetSafeHwnd() ? m_dwMciStyles : 0;
}

DWORD CMciWndBase::ChangeStyles(DWORD dwMask, DWORD dwValue)
{
    if (!GetSafeHwnd())
        return 0;
    // Bits outside the mask keep their value, and bits of dwValue outside it are ignored. With
    // styles 0x0042, mask 0x0002 and value 0 the result is 0x0040: the play bar appears and the
    // mode text stays.
    m_dwMciStyles = (m_dwMciStyles & ~dwMask) | (dwValue & dwMask);
    // Open starts no bar timer while the bar is hidden, so showing it later has to. Hiding it
    // leaves the timer running, and OnTimer then ignores the ticks.
    if (!(m_dwMciStyles & MCIWNDF_NOPLAYBAR) && m_pDevice)
        SetTimer(kPlaybarTimer, 250, nullptr);
    Invalidate(TRUE);
    return m_dwMciStyles;
}

void CMciWndBase::ShowPlaybar(BOOL bShow)
{
    ChangeStyles(MCIWNDF_NOPLAYBAR, bShow ? 0 : MCIWNDF_NOPLAYBAR);
}

CString CMciWndBase::GetFileName() const
{
    return m_strOpenName;
}

int CMciWndBase::GetTimeFormat() const
{
    return m_bFrames ? 1 : 0;
}

int CMciWndBase::SetTimeFormat(BOOL bFrames)
{
    if (!GetSafeHwnd())
        return -1;
    // Frames are granted just when the device has a frame rate, so the result can differ from what
    // was asked. m_nLength is held in the current unit and must be converted again with every
    // change.
    m_bFrames = bFrames && m_pDevice && m_pDevice->GetFrameRate() > 0;
    if (m_pDevice)
        m_nLength = ToUnits(m_pDevice->GetLength());
    return m_bFrames ? 1 : 0;
}

int CMciWndBase::ChooseAndOpen()
{
    CFileDialog dialog(TRUE, "bmp", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_EXPLORER,
                       "Video Files (*.avi;*.mpg;*.mov;*.mp4;*.mkv;*.webm)|*.avi;*.mpg;*.mpeg;*.mov;*.mp4;*.m4v;*.mkv;"
                       "*.webm;*.ts;*.vob;*.AVI;*.MPG;*.MPEG;*.MOV;*.MP4;*.M4V;*.MKV;*.WEBM;*.TS;*.VOB|Sound Files "
                       "(*.wav;*.mid)|*.wav;*.mid;*.WAV;*.MID|All Files (*.*)|*.*||",
                       this);
    if (dialog.DoModal() != IDOK)
        return 0;
    CloseMedia();
    // The result is dropped because 1 means that a file was chosen, not that it opened; Open tells
    // of a failure under the rules of TellsFailureOf. Cancelling returns earlier and leaves the
    // current media open.
    Open(dialog.GetPathName());
    return 1;
}

LONG CMciWndBase::ToUnits(LONG lMs) const
{
    if (!m_bFrames || !m_pDevice || m_pDevice->GetFrameRate() <= 0)
        return lMs;
    // Adding 0.5 rounds to the nearest frame. Frame 1 at 30 frames a second is 33 ms in ToMs,
    // which gives 0.99 here; cutting that off would report frame 0, rounding gives 1 again.
    return LONG(double(lMs) * m_pDevice->GetFrameRate() / 1000.0 + 0.5);
}

LONG CMciWndBase::ToMs(LONG lUnits) const
{
    if (!m_bFrames || !m_pDevice || m_pDevice->GetFrameRate() <= 0)
        return lUnits;
    return LONG(double(lUnits) * 1000.0 / m_pDevice->GetFrameRate() + 0.5);
}

// A hidden bar is an empty rectangle at the bottom edge, so PictureRect, which ends at the bar's
// top, then gets the whole window. In a client area 200 high the bar runs from 174 to 200. One
// lower than the bar is all bar, and the picture is empty.
CRect CMciWndBase::PlaybarRect() const
{
    CRect rc;
    GetClientRect(&rc);
    if (m_dwMciStyles & MCIWNDF_NOPLAYBAR)
        return CRect(rc.left, rc.bottom, rc.right, rc.bottom);
    return CRect(rc.left, std::max(rc.top, rc.bottom - MCIWND_PLAYBAR_HEIGHT), rc.right, rc.bottom);
}

CRect CMciWndBase::PictureRect() const
{
    CRect rc;
    GetClientRect(&rc);
    rc.bottom = PlaybarRect().top;
    return rc;
}

CRect CMciWndBase::FilmRect() const
{
    const CRect room = PictureRect();
    const SIZE source = m_pDevice ? m_pDevice->GetSourceSize() : SIZE{0, 0};
    if (room.IsRectEmpty() || source.cx <= 0 || source.cy <= 0)
        return room;
    // The larger scale that fits both ways, rounded to whole pixels.
    int64_t width = room.Width(), height = room.Height();
    // Comparing the products compares the two shapes without fractions. For a room of 400 by 200
    // and a film of 320 by 240, 96000 is more than 64000, so the height limits: the width becomes
    // 64120 / 240 = 267 and the left edge 66. The max keeps a very thin film at least one pixel
    // wide.
    if (width * source.cy > height * source.cx)
        width = std::max<int64_t>(1, (height * source.cx + source.cy / 2) / source.cy);
    else
        height = std::max<int64_t>(1, (width * source.cy + source.cx / 2) / source.cx);
    const int left = room.left + int((room.Width() - width) / 2);
    const int top = room.top + int((room.Height() - height) / 2);
    return CRect(left, top, left + int(width), top + int(height));
}

BOOL CMciWndBase::OnEraseBkgnd(CDC*)
{
    return TRUE; // OnPaint covers the whole window
}

void CMciWndBase::OnPaint()
{
    CPaintDC dc(this);
    const CRect picture = PictureRect();
    // The film at its own shape, as large as the room lets it, black
    // beside it (a film narrower than its play bar, an element the author
    // has made another shape).
    const CRect film = FilmRect();
    if (!m_pDevice || film.IsRectEmpty() || !m_pDevice->DrawFrame(dc.GetSafeHdc(), film)) {
        // Reached without a device, without room, or when no picture could be drawn. Black stands
        // for a film that has no picture yet, grey for sound or nothing open.
        dc.FillSolidRect(&picture, m_pDevice && m_pDevice->GetFrameRate() > 0 ? RGB(0, 0, 0) : RGB(192, 192, 192));
    } else {
        // The strips above and below take the full width, those beside the film just its height,
        // so they don't overlap. OnEraseBkgnd clears nothing, so a strip left out would keep old
        // pixels.
        const CRect sides[] = {{picture.left, picture.top, picture.right, film.top},
                               {picture.left, film.bottom, picture.right, picture.bottom},
                               {picture.left, film.top, film.left, film.bottom},
                               {film.right, film.top, picture.right, film.bottom}};
        for (const CRect& side : sides)
            if (!side.IsRectEmpty())
                dc.FillSolidRect(&side, RGB(0, 0, 0));
    }
    const CRect bar = PlaybarRect();
    if (bar.IsRectEmpty())
        return;
    dc.FillSolidRect(&bar, RGB(212, 208, 200));
    // The play/stop button: a triangle while stopped, a square while playing.
    const BOOL playing = m_pDevice && m_pDevice->GetMode() == MCI_MODE_PLAY;
    CRect button(bar.left + 2, bar.top + 2, bar.left + kButtonWidth - 2, bar.bottom - 2);
    dc.Draw3dRect(&button, RGB(255, 255, 255), RGB(128, 128, 128));
    CBrush black(RGB(0, 0, 0));
    CBrush* pOldBrush = dc.SelectObject(&black);
    const CPoint c = button.CenterPoint();
    if (playing) {
        dc.FillSolidRect(c.x - 5, c.y - 5, 10, 10, RGB(0, 0, 0));
    } else {
        POINT triangle[3] = {{c.x - 4, c.y - 6}, {c.x - 4, c.y + 6}, {c.x + 6, c.y}};
        dc.Polygon(triangle, 3);
    }
    // The old brush goes back before the black one is destroyed at the end of the method, as GDI
    // must not lose a brush that is still selected.
    dc.SelectObject(pOldBrush);
    // The position bar and its thumb.
    const int textWidth = ModeTextWidth(&dc);
    // PlaybarClick works out the same span by itself: 28 - 2 + 8 here and 28 + 6 there both start
    // 34 pixels from the bar's left. Change one and the thumb no longer lands where the user
    // clicked.
    CRect track(button.right + 8, bar.top + bar.Height() / 2 - 2, bar.right - 8 - textWidth,
                bar.top + bar.Height() / 2 + 2);
    if (track.Width() > 10) {
        dc.Draw3dRect(&track, RGB(128, 128, 128), RGB(255, 255, 255));
        // Both values come straight from the device in milliseconds, as just their ratio counts:
        // 30000 of 120000 on a track of 200 pixels puts the thumb at 50. The 64-bit product is
        // needed, since 600 pixels times two hours in milliseconds exceeds 32 bits.
        const LONG length = m_pDevice ? m_pDevice->GetLength() : 0;
        const LONG position = m_pDevice ? m_pDevice->GetPosition() : 0;
        const int x = track.left + (length > 0 ? int(int64_t(track.Width()) * position / length) : 0);
        dc.FillSolidRect(x - 3, bar.top + 4, 6, bar.Height() - 8, RGB(64, 64, 64));
    }
    if (textWidth > 0) {
        const CString text = GetModeText();
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(0, 0, 0));
        CRect textRect(bar.right - textWidth, bar.top, bar.right - 4, bar.bottom);
        dc.DrawText(text, &textRect, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    }
}

CString CMciWndBase::GetModeText() const
{
    // A film still loading has its device already: it is not missing.
    if (m_pDevice && m_pDevice->IsLoading())
        return "Loading";
    switch (GetMode()) {
    case MCI_MODE_PLAY: return "Playing";
    case MCI_MODE_PAUSE: return "Paused";
    case MCI_MODE_STOP: return "Stopped";
    default: return "No Device";
    }
}

int CMciWndBase::ModeTextWidth(CDC* pDC)
{
    if (!(m_dwMciStyles & (MCIWNDF_SHOWMODE | MCIWNDF_SHOWPOS)))
        return 0;
    // Measuring all the texts, not the current one, keeps the track from changing its length as
    // the mode changes. OnPaint and PlaybarClick both take the width from here.
    int width = 70;
    for (const char* text : {"Playing", "Paused", "Stopped", "Loading", "No Device"})
        width = std::max(width, int(pDC->GetTextExtent(CString(text)).cx) + 8);
    return width;
}

BOOL CMciWndBase::PlaybarClick(CPoint point)
{
    const CRect bar = PlaybarRect();
    // Without a device the answer is FALSE, so OnLButtonDown hands even a click on the bar to the
    // parent.
    if (bar.IsRectEmpty() || !bar.PtInRect(point) || !m_pDevice)
        return FALSE;
    if (point.x < bar.left + kButtonWidth) {
        // The device is stopped directly, without the rewind that this class's Stop adds.
        if (m_pDevice->GetMode() == MCI_MODE_PLAY)
            m_pDevice->Stop();
        else
            Play();
    } else {
        CClientDC dc(this);
        const int textWidth = ModeTextWidth(&dc);
        const int left = bar.left + kButtonWidth + 6;
        // At least 1, because the width is a divisor below and the upper limit of the clamp. On a
        // track of 200 pixels, pixel 50 of a film of 120000 ms gives 30000, and pixel 199 gives
        // the full length.
        const int width = std::max(1, bar.right - 8 - textWidth - left);
        // The bar's last pixel is the end itself.
        const int at = std::clamp(point.x - left, 0, width);
        const LONG length = m_pDevice->GetLength();
        const LONG ms = at >= width - 1 ? length : LONG(int64_t(at) * length / width);
        // A film that plays goes on playing from the place clicked.
        const bool playing = m_pDevice->GetMode() == MCI_MODE_PLAY;
        // The mode was read before this seek, so the state before the click decides whether play
        // goes on. A click on the very end does not start it again.
        m_pDevice->Seek(ms);
        if (playing && ms < length)
            Play();
    }
    Invalidate(FALSE);
    return TRUE;
}

void CMciWndBase::Forward(UINT message, UINT nFlags, CPoint point)
{
    // The parent's window is tested as well as the pointer, since it may be gone while this object
    // still lives.
    if (m_pParent && m_pParent->GetSafeHwnd())
        m_pParent->SendMessage(message, nFlags, MAKELPARAM(point.x, point.y));
}

void CMciWndBase::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (PlaybarClick(point))
        return;
    Forward(WM_LBUTTONDOWN, nFlags, point);
}

void CMciWndBase::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_pParent && m_pParent->GetSafeHwnd()) {
        // A button parent acts as clicked.
        m_pParent->SendMessage(WM_COMMAND, MAKEWPARAM(m_pParent->GetDlgCtrlID(), 0), LPARAM(m_pParent->GetSafeHwnd()));
        // Forward tests the parent's window again, which matters here: the command just sent may
        // have closed it.
        Forward(WM_LBUTTONUP, nFlags, point);
    }
}

void CMciWndBase::OnRButtonDown(UINT nFlags, CPoint point)
{
    Forward(WM_RBUTTONDOWN, nFlags, point);
}

void CMciWndBase::OnRButtonUp(UINT nFlags, CPoint point)
{
    Forward(WM_RBUTTONUP, nFlags, point);
}

void CMciWndBase::OnMouseMove(UINT nFlags, CPoint point)
{
    Forward(WM_MOUSEMOVE, nFlags, point);
}

void CMciWndBase::OnTimer(UINT_PTR nIDEvent)
{
    // Posted and not sent, so the owner acts after the tick has ended. The message comes again
    // with every tick while the media stays stopped, so the owner must bear repeats. The counter
    // has to come down on every way out, or later ticks would do nothing.
    if (nIDEvent == kModeTimer) {
        // A tick inside a nested loop of a tick does nothing.
        if (++m_nTimerDepth == 1 && GetMode() == int(MCI_MODE_STOP) && m_pOwner && m_pOwner->GetSafeHwnd())
            m_pOwner->PostMessage(WM_MEDIA_STOPPED, 0, 0);
        --m_nTimerDepth;
        return;
    }
    if (nIDEvent == kPlaybarTimer) {
        // Just the bar is redrawn, as the thumb moves without any message from the device.
        if (!(m_dwMciStyles & MCIWNDF_NOPLAYBAR))
            InvalidateRect(PlaybarRect(), FALSE);
        return;
    }
    CWnd::OnTimer(nIDEvent);
}

void CMciWndBase::OnMediaStatus(DWORD dwError, UINT nDeviceId)
{
    if (!m_pDevice || m_pDevice->GetId() != nDeviceId)
        return; // about a device closed since
    // A film opened without waiting may know its frame rate and length just now, so what Open
    // worked out is done again.
    if (!dwError) {
        m_bFrames = m_pDevice->GetFrameRate() > 0;
        m_nLength = ToUnits(m_pDevice->GetLength());
        Invalidate(TRUE);
        return;
    }
    // The film cannot be played: closed, and the user told once. The box
    // comes last: nothing of this window is used after it.
    const CString path = m_strOpenName;
    // Name and store are both copied out first, because CloseMedia clears them and TellsFailureOf
    // still needs them.
    CPmtStore* pStore = m_pOpenStore;
    CloseMedia();
    Invalidate(TRUE);
    if (TellsFailureOf(path, pStore)) {
        CString text;
        text.Format("%s\n\n%s", platform::MediaDevice::ErrorText(dwError).GetString(), path.GetString());
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    }
}

BOOL CMciWndBase::TellsFailureOf(const CString& strPath, CPmtStore* pStore) const
{
    if (m_dwMciStyles & MCIWNDF_NOERRORDLG)
        return FALSE;
    // The once-per-course question is put just when dialogs are on and the flag is set; without
    // the flag every failure is told.
    return !m_bTellOncePerCourse || images::FirstTellingOfUnshownFile(pStore, strPath);
}

LRESULT CMciWndBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The device's own messages are taken before the base class sees them: the error comes in
    // wParam, the device id in lParam.
    if (message == MM_MEDIA_STATUS) {
        OnMediaStatus(DWORD(wParam), UINT(lParam));
        return 0;
    }
    if (message == MM_MCINOTIFY) {
        // The end of a play: the play bar shows it at once.
        Invalidate(FALSE);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
