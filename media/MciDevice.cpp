#include "media/MciDevice.h"

#include "platform/core/Modal.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/Wnd.h"

namespace {

UINT g_nSequencerId = 0;

} // namespace

CMciDevice::~CMciDevice() = default;

void CMciDevice::SetNotifyWindow(CWnd* pWnd)
{
    m_hNotify = pWnd ? pWnd->GetSafeHwnd() : nullptr;
}

DWORD CMciDevice::Result(DWORD dwError)
{
    if (dwError != 0) {
        m_dwLastError = dwError;
        if (m_bShowErrors)
            ShowMciError(dwError);
    }
    return dwError;
}

void CMciDevice::ShowMciError(DWORD dwError)
{
    MessageBeep(MB_ICONEXCLAMATION);
    CString text = platform::MediaDevice::ErrorText(dwError);
    AfxMessageBox("MCI Error\n\n" + text, MB_OK | MB_ICONEXCLAMATION);
}

DWORD CMciDevice::OpenType(const CString& strFile, platform::MediaDevice::Type type)
{
    DWORD error = 0;
    std::unique_ptr<platform::MediaDevice> device = platform::MediaDevice::Open(strFile, type, error);
    if (!device)
        return Result(error ? error : MCIERR_INVALID_FILE);
    m_pDevice = std::move(device);
    return 0;
}

DWORD CMciDevice::OpenByName(const CString& strFile, BOOL)
{
    return OpenType(strFile, platform::MediaDevice::Type::Auto);
}

DWORD CMciDevice::Close()
{
    if (!m_pDevice)
        return Result(MCIERR_INVALID_DEVICE_ID);
    m_pDevice.reset();
    return 0;
}

DWORD CMciDevice::GetStatus(DWORD dwItem)
{
    if (!m_pDevice) {
        Result(MCIERR_INVALID_DEVICE_ID);
        return 0;
    }
    switch (dwItem) {
    case MCI_STATUS_LENGTH:
        return DWORD(m_pDevice->GetLength());
    case MCI_STATUS_POSITION:
        return DWORD(m_pDevice->GetPosition());
    case MCI_STATUS_MODE:
        return m_pDevice->GetMode();
    case MCI_STATUS_TIME_FORMAT:
        return MCI_FORMAT_MILLISECONDS;
    case MCI_STATUS_READY:
        return 1;
    default:
        Result(MCIERR_UNSUPPORTED_FUNCTION);
        return 0;
    }
}

DWORD CMciDevice::Play(BOOL bNotify)
{
    if (!m_pDevice)
        return Result(MCIERR_INVALID_DEVICE_ID);
    return Result(m_pDevice->Play(FALSE, bNotify ? m_hNotify : nullptr));
}

DWORD CMciDevice::PlayFromTo(DWORD dwFrom, DWORD, BOOL bNotify)
{
    const DWORD error = SeekTo(dwFrom, FALSE);
    return error ? error : Play(bNotify);
}

DWORD CMciDevice::Stop()
{
    return m_pDevice ? Result(m_pDevice->Stop()) : Result(MCIERR_INVALID_DEVICE_ID);
}

DWORD CMciDevice::Pause()
{
    return m_pDevice ? Result(m_pDevice->Pause()) : Result(MCIERR_INVALID_DEVICE_ID);
}

DWORD CMciDevice::Resume()
{
    return m_pDevice ? Result(m_pDevice->Resume()) : Result(MCIERR_INVALID_DEVICE_ID);
}

DWORD CMciDevice::SeekTo(DWORD dwPosition, BOOL bNotify)
{
    if (!m_pDevice)
        return Result(MCIERR_INVALID_DEVICE_ID);
    const DWORD error = Result(m_pDevice->Seek(LONG(dwPosition)));
    if (!error && bNotify && m_hNotify)
        ::PostMessage(m_hNotify, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, LPARAM(GetDeviceId()));
    return error;
}

DWORD CMciDevice::SeekToStart(BOOL bNotify)
{
    return SeekTo(0, bNotify);
}

DWORD CMciDevice::SeekToEnd(BOOL bNotify)
{
    return m_pDevice ? SeekTo(DWORD(m_pDevice->GetLength()), bNotify) : Result(MCIERR_INVALID_DEVICE_ID);
}

DWORD CMciDevice::SetTimeFormat(UINT nFormat)
{
    if (!m_pDevice)
        return Result(MCIERR_INVALID_DEVICE_ID);
    // Positions are kept in milliseconds.
    return nFormat == MCI_FORMAT_MILLISECONDS ? 0 : Result(MCIERR_UNSUPPORTED_FUNCTION);
}

CMciSequencer::~CMciSequencer()
{
    if (m_pDevice)
        Close();
}

DWORD CMciSequencer::Open(const CString& strFile, BOOL)
{
    const DWORD error = OpenType(strFile, platform::MediaDevice::Type::Sequencer);
    if (!error)
        g_nSequencerId = GetDeviceId();
    return error;
}

DWORD CMciSequencer::OpenAnyKind(const CString& strFile)
{
    const DWORD error = OpenType(strFile, platform::MediaDevice::Type::Auto);
    if (!error)
        g_nSequencerId = GetDeviceId();
    return error;
}

DWORD CMciSequencer::Close()
{
    if (!m_pDevice)
        return 0;
    if (g_nSequencerId == GetDeviceId())
        g_nSequencerId = 0;
    return CMciDevice::Close();
}

UINT CMciSequencer::GetSequencerId()
{
    return g_nSequencerId;
}
