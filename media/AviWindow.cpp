#include "media/AviWindow.h"

#include "images/PictureProblems.h"
#include "platform/core/Modal.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/Wnd.h"
#include "store/AppFile.h"

#include <algorithm>

// The film's own window inside the element. It draws whatever device its
// player holds at the time: a device closed after a failed command is not
// drawn from.
class CAviDisplay : public CWnd {
public:
    explicit CAviDisplay(CAviWindow& player) : m_player(player) {}

protected:
    // The film is the picture of the element that holds it: the mouse on
    // it goes to the element (selecting, moving, context menu, hot spots).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == MM_MEDIA_STATUS) {
            // Last: the player may show a message box in it.
            m_player.OnMediaStatus(DWORD(wParam), UINT(lParam));
            return 0;
        }
        CWnd* pParent = GetParent();
        if (pParent && message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK) {
            CPoint point(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
            MapWindowPoints(pParent, &point, 1);
            return pParent->SendMessage(message, wParam, MAKELPARAM(point.x, point.y));
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnPaint() override
    {
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        platform::MediaDevice* pDevice = m_player.GetDevice();
        if (!pDevice || !pDevice->DrawFrame(dc.GetSafeHdc(), rc))
            dc.FillSolidRect(&rc, RGB(0, 0, 0));
    }

private:
    CAviWindow& m_player;
};

CAviWindow::CAviWindow(CPmtStore* pStore, int nOwnerValue) : m_nOwnerValue(nOwnerValue), m_pStore(pStore) {}

CAviWindow::~CAviWindow()
{
    Close();
}

int CAviWindow::Open(CWnd* pParent, const CString& strFileName)
{
    if (m_bOpen || m_pDevice)
        Close();
    if (!pParent || !pParent->GetSafeHwnd())
        return 0;
    CString name = strFileName;
    if (m_pStore && CAppFile::SubFileExists(m_pStore, strFileName) && m_IoBuffer.Open(m_pStore) >= 0)
        name = m_IoBuffer.MakeName(strFileName);
    DWORD error = 0;
    // The film loads while the page goes on (OnMediaStatus).
    m_pDevice = platform::MediaDevice::Open(name, platform::MediaDevice::Type::DigitalVideo, error, false);
    if (m_pDevice && !m_pDevice->IsLoading() && m_pDevice->GetFrameRate() <= 0) {
        // Sound alone (a MIDI or wave file named as a film) is no picture.
        m_pDevice.reset();
        error = MCIERR_INVALID_FILE;
    }
    if (!m_pDevice) {
        m_dwLastError = error;
        m_IoBuffer.Close();
        // Told once while the course is open.
        if (images::FirstTellingOfUnshownFile(m_pStore, strFileName)) {
            CString text;
            text.Format("AVI Window: Error Opening Device!\n\n%s\n\n%s",
                        platform::MediaDevice::ErrorText(error).GetString(), strFileName.GetString());
            AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        }
        return 0;
    }
    m_pParent = pParent;
    m_pDisplay = std::make_unique<CAviDisplay>(*this);
    CRect client;
    pParent->GetClientRect(&client);
    // A film shown at its natural size is shown once that size is known
    // (when it is ready): its first pictures come while it loads, and were
    // drawn stretched over the element until then.
    const DWORD visible = m_nScaleMode == 1 ? WS_VISIBLE : 0;
    if (!m_pDisplay->Create(nullptr, "Video", WS_CHILD | visible, client, pParent, 0)) {
        m_pDisplay.reset();
        m_pDevice.reset();
        m_IoBuffer.Close();
        return 0;
    }
    m_pDevice->SetFrameWindow(m_pDisplay->GetSafeHwnd());
    m_strFileName = strFileName;
    Place();
    m_bOpen = 1;
    return 1;
}

void CAviWindow::OnMediaStatus(DWORD dwError, UINT nDeviceId)
{
    if (!m_pDevice || m_pDevice->GetId() != nDeviceId)
        return; // about a device closed since
    const bool opening = !m_bReady;
    if (!dwError && m_pDevice->GetFrameRate() <= 0)
        dwError = MCIERR_INVALID_FILE; // sound alone (a MIDI or wave file named as a film) is no picture
    if (!dwError) {
        m_bReady = 1;
        // Its natural size is known now: placed again, and the element
        // places its display again too; then it is shown.
        Place();
        if (m_pParent && m_pParent->GetSafeHwnd()) {
            CRect client;
            m_pParent->GetClientRect(&client);
            m_pParent->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
        }
        if (m_pDisplay && m_pDisplay->GetSafeHwnd() && !m_pDisplay->IsWindowVisible())
            m_pDisplay->ShowWindow(SW_SHOW);
        return;
    }
    // A film that cannot be played leaves no device behind, and the user is
    // told once: one that failed while opening as an open that failed, one
    // that stopped with an error while playing (a damaged body) with the
    // error's text. The box comes last: nothing of this object is used
    // after it (the page may go while it is up). A file is told once while
    // its course is open, however often its page is visited.
    const CString name = m_strFileName;
    Failed(dwError);
    if (opening && m_pDisplay && m_pDisplay->GetSafeHwnd())
        m_pDisplay->ShowWindow(SW_HIDE); // the element shows no picture
    if (!images::FirstTellingOfUnshownFile(m_pStore, name))
        return;
    if (opening) {
        CString text;
        text.Format("AVI Window: Error Opening Device!\n\n%s\n\n%s", platform::MediaDevice::ErrorText(dwError).GetString(),
                    name.GetString());
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    } else {
        ShowMciError(name, dwError);
    }
}

int CAviWindow::ShowMciError(DWORD dwError)
{
    if (!dwError)
        return 0;
    AfxMessageBox(platform::MediaDevice::ErrorText(dwError).Left(127), MB_OK | MB_ICONEXCLAMATION);
    return 1;
}

int CAviWindow::ShowMciError(const CString& strPrefix, DWORD dwError)
{
    if (!dwError)
        return 0;
    AfxMessageBox(strPrefix + ": " + platform::MediaDevice::ErrorText(dwError).Left(127), MB_OK | MB_ICONEXCLAMATION);
    return 1;
}

void CAviWindow::Place()
{
    if (!m_pDisplay || !m_pParent)
        return;
    CRect target;
    if (m_rcTarget.left == -1) {
        m_pParent->GetClientRect(&target);
    } else {
        target = m_rcTarget;
    }
    const int width = GetWidth();
    const int height = GetHeight();
    const bool fits = width <= target.Width() && height <= target.Height();
    if ((m_nScaleMode == 2 || (m_nScaleMode == 0 && !fits)) && width > 0 && height > 0 && target.Width() > 0 &&
        target.Height() > 0) {
        // Fitted at its own shape (a film larger than the element too): the
        // side that meets the element's edge first sets the scale.
        int w = target.Width(), h = target.Height();
        if (int64_t(w) * height > int64_t(h) * width)
            w = std::max<int>(1, int(int64_t(h) * width / height));
        else
            h = std::max<int>(1, int(int64_t(w) * height / width));
        m_pDisplay->MoveWindow(target.left + (target.Width() - w) / 2, target.top + (target.Height() - h) / 2, w, h,
                               TRUE);
        return;
    }
    if (m_nScaleMode == 1 || width <= 0 || height <= 0 || !fits) {
        // Stretched over the element.
        m_pDisplay->MoveWindow(&target, TRUE);
        return;
    }
    const int x = target.left + (target.Width() - width) / 2;
    const int y = target.top + (target.Height() - height) / 2;
    m_pDisplay->MoveWindow(x, y, width, height, TRUE);
}

void CAviWindow::Close()
{
    if (m_pDevice)
        m_pDevice->Stop();
    m_pDevice.reset();
    if (m_pDisplay && m_pDisplay->GetSafeHwnd())
        m_pDisplay->DestroyWindow();
    m_pDisplay.reset();
    m_IoBuffer.Close();
    m_bOpen = 0;
    m_bPlaying = 0;
    m_bReady = 0;
}

int CAviWindow::Failed(DWORD dwError)
{
    // The display stays (black) until the element closes the film.
    m_dwLastError = dwError;
    if (m_pDevice)
        m_pDevice->SetFrameWindow(nullptr);
    m_pDevice.reset();
    if (m_pDisplay && m_pDisplay->GetSafeHwnd())
        m_pDisplay->Invalidate(FALSE);
    m_bOpen = 0;
    m_bPlaying = 0;
    return 0;
}

int CAviWindow::Play(int bRepeat, int nPaletteMode)
{
    m_nPaletteMode = nPaletteMode;
    RealizePalette();
    if (!m_pDevice)
        return 0;
    const DWORD error = m_pDevice->Play(bRepeat != 0);
    if (error)
        return Failed(error);
    m_bPlaying = 1;
    return 1;
}

DWORD CAviWindow::RealizePalette()
{
    // True colour: nothing to realize.
    return 0;
}

int CAviWindow::Pause()
{
    if (!m_pDevice)
        return 0;
    m_pDevice->Pause();
    m_bPlaying = 0;
    return 1;
}

int CAviWindow::Rewind(int nPaletteMode)
{
    if (m_bPlaying && !Pause())
        return 0;
    m_nPaletteMode = nPaletteMode;
    RealizePalette();
    if (!m_pDevice)
        return 0;
    const DWORD error = m_pDevice->Seek(0);
    return error ? Failed(error) : 1;
}

int CAviWindow::SeekToEnd()
{
    if (m_bPlaying)
        Pause();
    if (!m_pDevice)
        return 0;
    const DWORD error = m_pDevice->SeekToEnd();
    return error ? Failed(error) : 1;
}

int CAviWindow::StepForward()
{
    if (m_bPlaying)
        Pause();
    if (!m_pDevice)
        return 0;
    if (m_pDevice->GetPosition() >= m_pDevice->GetLength())
        return 1;
    const DWORD error = m_pDevice->Step(1);
    return error ? Failed(error) : 1;
}

int CAviWindow::StepBack()
{
    if (m_bPlaying)
        Pause();
    if (!m_pDevice)
        return 0;
    const DWORD error = m_pDevice->Step(-1);
    return error ? Failed(error) : 1;
}

LONG CAviWindow::GetLength() const
{
    return m_pDevice ? m_pDevice->GetLength() : 0;
}

LONG CAviWindow::GetPosition() const
{
    return m_pDevice ? m_pDevice->GetPosition() : 0;
}

int CAviWindow::GetWidth() const
{
    return m_pDevice ? int(m_pDevice->GetSourceSize().cx) : 0;
}

int CAviWindow::GetHeight() const
{
    return m_pDevice ? int(m_pDevice->GetSourceSize().cy) : 0;
}

CRect CAviWindow::SetTargetRect(int nLeft, int nTop, int nRight, int nBottom)
{
    const CRect previous = m_rcTarget;
    m_rcTarget = CRect(nLeft, nTop, nRight, nBottom);
    return previous;
}

int CAviWindow::CentreInWindow()
{
    if (!m_pDevice || !m_pDisplay)
        return 0;
    const int saved = m_nScaleMode;
    m_nScaleMode = 0;
    Place();
    m_nScaleMode = saved;
    return 1;
}

CString CAviWindow::GetErrorText() const
{
    if (!m_dwLastError)
        return "There is no error or the error is undefined.";
    return platform::MediaDevice::ErrorText(m_dwLastError);
}

CWnd* CAviWindow::GetDisplayWindow() const
{
    return m_pDisplay.get();
}
