/*
 * Drives a platform media device through MCI-style commands and reports the outcome as MCI error
 * codes. A successful open puts the device into m_pDevice; until then playback and status commands
 * fail with MCIERR_INVALID_DEVICE_ID. Failures pass through Result, which keeps the code and can
 * show it. Each object is listed from construction to destruction so that CloseAll can reach it.
 * The sequencer class adds one program-wide id, set by its opens and cleared by its Close.
 */
#include "media/MciDevice.h"

#include "platform/core/Modal.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/Wnd.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// 0 means no sequencer is open. A later successful open overwrites the id of an earlier one.
UINT g_nSequencerId = 0;

// Every device object, for CloseAll.
std::vector<CMciDevice*>& Devices()
{
    // Made on first use, so a device object constructed during static initialisation can already
    // register itself.
    static std::vector<CMciDevice*> devices;
    return devices;
}

platform::MediaDevice::Type TypeOfId(DWORD dwTypeId)
{
    switch (dwTypeId) {
    case MCI_DEVTYPE_SEQUENCER: return platform::MediaDevice::Type::Sequencer;
    case MCI_DEVTYPE_WAVEFORM_AUDIO: return platform::MediaDevice::Type::WaveAudio;
    case MCI_DEVTYPE_DIGITAL_VIDEO: return platform::MediaDevice::Type::DigitalVideo;
    // An id not listed leaves the choice of device to the platform layer.
    default: return platform::MediaDevice::Type::Auto;
    }
}

DWORD IdOfType(platform::MediaDevice::Type type)
{
    switch (type) {
    case platform::MediaDevice::Type::Sequencer: return MCI_DEVTYPE_SEQUENCER;
    case platform::MediaDevice::Type::WaveAudio: return MCI_DEVTYPE_WAVEFORM_AUDIO;
    // Not an exact inverse of TypeOfId: Auto also comes out as digital video.
    default: return MCI_DEVTYPE_DIGITAL_VIDEO;
    }
}

} // namespace

CMciDevice::CMciDevice()
{
    // Listed before anything is open; CloseAll skips objects whose device id is 0.
    Devices().push_back(this);
}

CMciDevice::~CMciDevice()
{
    auto& devices = Devices();
    devices.erase(std::remove(devices.begin(), devices.end(), this), devices.end());
}

void CMciDevice::SetNotifyWindow(CWnd* pWnd)
{
    // A null window turns notifications off.
    m_hNotify = pWnd ? pWnd->GetSafeHwnd() : nullptr;
}

DWORD CMciDevice::Result(DWORD dwError)
{
    // Success does not clear m_dwLastError, so it holds the most recent failure, not the state of
    // the last command. The code is returned unchanged, so callers can return Result(...)
    // directly.
    if (dwError != 0) {
        m_dwLastError = dwError;
        if (m_bShowErrors)
            ShowMciError(m_strFile, dwError);
    }
    return dwError;
}

void CMciDevice::ShowMciError(DWORD dwError)
{
    // The empty name leaves the file part out of the box.
    ShowMciError(CString(), dwError);
}

void CMciDevice::ShowMciError(const CString& strFile, DWORD dwError)
{
    MessageBeep(MB_ICONEXCLAMATION);
    CString text = "MCI Error\n\n" + platform::MediaDevice::ErrorText(dwError);
    if (!strFile.IsEmpty())
        text += "\n\n" + strFile;
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

DWORD CMciDevice::OpenType(const CString& strFile, platform::MediaDevice::Type type)
{
    // Stored before the attempt, so that the error box and GetFileName name a file that failed to
    // open.
    m_strFile = strFile;
    DWORD error = 0;
    std::unique_ptr<platform::MediaDevice> device = platform::MediaDevice::Open(strFile, type, error);
    // A failure that comes without a code gets one here, since returning 0 would read as success.
    if (!device)
        return Result(error ? error : MCIERR_INVALID_FILE);
    // Reached only on success: the new device replaces and destroys any held before, while a
    // failed open leaves that one in place.
    m_pDevice = std::move(device);
    return 0;
}

DWORD CMciDevice::OpenByName(const CString& strName, BOOL bShareable)
{
    // Matched without regard to case. The names ending in "video" all lead to the digital video
    // type; a name not in the table is taken as a file.
    static const struct {
        const char* name;
        DWORD id;
    } types[] = {{"sequencer", MCI_DEVTYPE_SEQUENCER},       {"waveaudio", MCI_DEVTYPE_WAVEFORM_AUDIO},
                 {"digitalvideo", MCI_DEVTYPE_DIGITAL_VIDEO}, {"avivideo", MCI_DEVTYPE_DIGITAL_VIDEO},
                 {"mpegvideo", MCI_DEVTYPE_DIGITAL_VIDEO}};
    for (const auto& t : types)
        if (strName.CompareNoCase(t.name) == 0)
            return OpenById(t.id, bShareable);
    return OpenType(strName, platform::MediaDevice::Type::Auto);
}

DWORD CMciDevice::OpenById(DWORD dwTypeId, BOOL)
{
    // No file is involved, so an earlier name must not appear in this open's error box.
    m_strFile.Empty();
    DWORD error = 0;
    std::unique_ptr<platform::MediaDevice> device = platform::MediaDevice::OpenType(TypeOfId(dwTypeId), error);
    if (!device)
        return Result(error ? error : MCIERR_INVALID_DEVICE_NAME);
    m_pDevice = std::move(device);
    return 0;
}

DWORD CMciDevice::CloseAll()
{
    DWORD result = 0;
    // Closing may change the list (a sequencer's id); work on a copy.
    const std::vector<CMciDevice*> devices = Devices();
    // Close is virtual, so a sequencer also gives up its program-wide id. One failure does not
    // stop the loop; the first error is kept, then shown and returned after the others have been
    // closed.
    for (CMciDevice* device : devices)
        if (device->GetDeviceId() != 0)
            if (const DWORD error = device->Close(); error && !result)
                result = error;
    if (result)
        ShowMciError(result);
    return result;
}

DWORD CMciDevice::SequencerOnly()
{
    // A refusal has already gone through Result, so callers return it as it is; passing it through
    // again would show the box twice.
    if (!m_pDevice)
        return Result(MCIERR_INVALID_DEVICE_ID);
    return m_pDevice->GetType() == platform::MediaDevice::Type::Sequencer ? 0 : Result(MCIERR_UNSUPPORTED_FUNCTION);
}

DWORD CMciDevice::Close()
{
    if (!m_pDevice)
        return Result(MCIERR_INVALID_DEVICE_ID);
    // Destroys the device, but the object stays listed and can open another.
    m_pDevice.reset();
    return 0;
}

DWORD CMciDevice::GetStatus(DWORD dwItem)
{
    // 0 is also a valid answer, such as position 0, so the failure shows only through Result.
    if (!m_pDevice) {
        Result(MCIERR_INVALID_DEVICE_ID);
        return 0;
    }
    const bool sequencer = m_pDevice->GetType() == platform::MediaDevice::Type::Sequencer;
    switch (dwItem) {
    case MCI_STATUS_LENGTH:
        return DWORD(m_pDevice->GetLength());
    case MCI_STATUS_POSITION:
        return DWORD(m_pDevice->GetPosition());
    // A medium counts as one track, so the number of tracks and the current track are the same: 1
    // with a medium, 0 without.
    case MCI_STATUS_NUMBER_OF_TRACKS:
    case MCI_STATUS_CURRENT_TRACK:
        return m_pDevice->HasMedium() ? 1 : 0;
    case MCI_STATUS_MODE:
        return m_pDevice->GetMode();
    case MCI_STATUS_MEDIA_PRESENT:
        return m_pDevice->HasMedium() ? 1 : 0;
    case MCI_STATUS_TIME_FORMAT:
        return MCI_FORMAT_MILLISECONDS;
    case MCI_STATUS_READY:
        return 1;
    default:
        break;
    }
    // Tempo is read from the device; the other items return what SetPort, SetSlave, SetMaster and
    // SetOffset stored. Devices of other types fall through to the unsupported error.
    if (sequencer) {
        switch (dwItem) {
        case MCI_SEQ_STATUS_TEMPO: return m_pDevice->GetTempo();
        case MCI_SEQ_STATUS_PORT: return m_dwPort;
        case MCI_SEQ_STATUS_SLAVE: return m_dwSlave;
        case MCI_SEQ_STATUS_MASTER: return m_dwMaster;
        case MCI_SEQ_STATUS_OFFSET: return m_dwOffset;
        default: break;
        }
    }
    Result(MCIERR_UNSUPPORTED_FUNCTION);
    return 0;
}

DWORD CMciDevice::GetTrackStatus(DWORD dwTrack, DWORD dwItem)
{
    if (!m_pDevice) {
        Result(MCIERR_INVALID_DEVICE_ID);
        return 0;
    }
    // Track 1 exists only when a medium is loaded; a device opened by type alone can have none.
    if (dwTrack != 1 || !m_pDevice->HasMedium()) {
        Result(MCIERR_OUTOFRANGE);
        return 0;
    }
    switch (dwItem) {
    case MCI_STATUS_POSITION:
        return 0; // the one track starts the medium
    case MCI_STATUS_LENGTH:
        return DWORD(m_pDevice->GetLength());
    default:
        // Other items have the same answer for the track as for the whole device.
        return GetStatus(dwItem);
    }
}

DWORD CMciDevice::GetDevCaps(DWORD dwFlags, DWORD dwItem, BOOL bAddItemFlag)
{
    // Lets a caller leave the item flag out; without it the call is refused below, as no item is
    // being asked for.
    if (bAddItemFlag)
        dwFlags |= MCI_GETDEVCAPS_ITEM;
    if (!m_pDevice) {
        Result(MCIERR_INVALID_DEVICE_ID);
        return 0;
    }
    if (!(dwFlags & MCI_GETDEVCAPS_ITEM)) {
        Result(MCIERR_MISSING_PARAMETER);
        return 0;
    }
    const platform::MediaDevice::Type type = m_pDevice->GetType();
    switch (dwItem) {
    case MCI_GETDEVCAPS_CAN_RECORD:
    case MCI_GETDEVCAPS_CAN_EJECT:
        return 0;
    case MCI_GETDEVCAPS_HAS_AUDIO:
        return m_pDevice->HasSoundTrack() ? 1 : 0;
    case MCI_GETDEVCAPS_HAS_VIDEO:
        return m_pDevice->HasPictures() ? 1 : 0;
    case MCI_GETDEVCAPS_DEVICE_TYPE:
        return IdOfType(type);
    case MCI_GETDEVCAPS_USES_FILES:
    case MCI_GETDEVCAPS_COMPOUND_DEVICE:
    case MCI_GETDEVCAPS_CAN_PLAY:
        return 1;
    case MCI_GETDEVCAPS_CAN_SAVE:
        return type == platform::MediaDevice::Type::WaveAudio ? 1 : 0;
    default:
        Result(MCIERR_UNSUPPORTED_FUNCTION);
        return 0;
    }
}

DWORD CMciDevice::Info(DWORD dwFlags, LPSTR lpszBuffer, DWORD dwSize)
{
    if (!m_pDevice)
        return Result(MCIERR_INVALID_DEVICE_ID);
    // Refusing size 0 also keeps dwSize - 1 below from wrapping round to a huge count.
    if (!lpszBuffer || dwSize == 0)
        return Result(MCIERR_MISSING_PARAMETER);
    CString text;
    // With both flags given, the product text wins.
    if (dwFlags & MCI_INFO_PRODUCT) {
        switch (m_pDevice->GetType()) {
        case platform::MediaDevice::Type::Sequencer: text = "MIDI Sequencer"; break;
        case platform::MediaDevice::Type::WaveAudio: text = "Wave Audio"; break;
        default: text = "Digital Video"; break;
        }
    } else if (dwFlags & MCI_INFO_FILE) {
        if (!m_pDevice->HasMedium())
            return Result(MCIERR_UNSUPPORTED_FUNCTION);
        text = m_pDevice->GetName();
    } else {
        return Result(MCIERR_MISSING_PARAMETER);
    }
    const size_t length = size_t(text.GetLength());
    // One byte is kept for the terminator. "Wave Audio" has 10 characters: a buffer of 11 takes it
    // whole, while one of 5 gets "Wave" and the overflow error.
    const size_t fits = std::min<size_t>(length, dwSize - 1);
    std::memcpy(lpszBuffer, text.GetString(), fits);
    lpszBuffer[fits] = '\0';
    return fits < length ? Result(MCIERR_PARAM_OVERFLOW) : 0;
}

DWORD CMciDevice::Save(const CString& strFile)
{
    if (!m_pDevice)
        return Result(MCIERR_INVALID_DEVICE_ID);
    if (strFile.IsEmpty())
        return Result(MCIERR_MISSING_PARAMETER);
    return Result(m_pDevice->SaveAs(strFile));
}

DWORD CMciDevice::Set(DWORD dwFlags)
{
    if (!m_pDevice)
        return Result(MCIERR_INVALID_DEVICE_ID);
    // Any other flag, such as the door, video or sequencer ones, refuses the whole command before
    // anything changes. The wait flag is accepted and has no effect.
    const DWORD known = MCI_NOTIFY_FLAG | MCI_WAIT_FLAG | MCI_SET_TIME_FORMAT | MCI_SET_AUDIO | MCI_SET_ON | MCI_SET_OFF;
    if (dwFlags & ~known)
        return Result(MCIERR_UNSUPPORTED_FUNCTION);
    // Without a parameter block the time format asked for is 0:
    // milliseconds, the one format kept.
    if (dwFlags & MCI_SET_AUDIO) {
        const BOOL on = (dwFlags & MCI_SET_ON) != 0;
        const BOOL off = (dwFlags & MCI_SET_OFF) != 0;
        // True both when neither flag is given and when both are.
        if (on == off)
            return Result(MCIERR_MISSING_PARAMETER);
        m_bSoundOff = off;
        // Two settings can silence the device, so sound returns only when neither does: turning it
        // on while the port is MCI_SEQ_NONE leaves the volume at 0.0. SetPort applies the same
        // rule.
        m_pDevice->SetVolume(m_bSoundOff || m_dwPort == MCI_SEQ_NONE ? 0.0 : 1.0);
    } else if (dwFlags & (MCI_SET_ON | MCI_SET_OFF)) {
        return Result(MCIERR_MISSING_PARAMETER);
    }
    // The change is already done, so success is posted at once. The message is queued, and the
    // window handles it after this call.
    if ((dwFlags & MCI_NOTIFY_FLAG) && m_hNotify)
        ::PostMessage(m_hNotify, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, LPARAM(GetDeviceId()));
    return 0;
}

DWORD CMciDevice::SetTempo(DWORD dwTempo)
{
    if (const DWORD error = SequencerOnly())
        return error;
    return Result(m_pDevice->SetTempo(dwTempo));
}

DWORD CMciDevice::SetPort(DWORD dwPort)
{
    if (const DWORD error = SequencerOnly())
        return error;
    // One synthesizer: the mapper and port 0 name it; "none" silences.
    if (dwPort != MCI_SEQ_MAPPER && dwPort != 0 && dwPort != MCI_SEQ_NONE)
        return Result(MCIERR_SEQ_PORT_NONEXISTENT);
    m_dwPort = dwPort;
    // Choosing a port does not undo sound switched off through Set.
    m_pDevice->SetVolume(m_bSoundOff || m_dwPort == MCI_SEQ_NONE ? 0.0 : 1.0);
    return 0;
}

DWORD CMciDevice::SetSlave(DWORD dwSlave)
{
    if (const DWORD error = SequencerOnly())
        return error;
    // The music keeps its own time; no outside clock drives it.
    if (dwSlave != MCI_SEQ_FILE && dwSlave != MCI_SEQ_NONE)
        return Result(MCIERR_UNSUPPORTED_FUNCTION);
    // Kept only as the answer for GetStatus; the device is not told.
    m_dwSlave = dwSlave;
    return 0;
}

DWORD CMciDevice::SetMaster(DWORD dwMaster)
{
    if (const DWORD error = SequencerOnly())
        return error;
    // Nothing is sent out to synchronise other devices.
    if (dwMaster != MCI_SEQ_NONE)
        return Result(MCIERR_UNSUPPORTED_FUNCTION);
    m_dwMaster = dwMaster;
    return 0;
}

DWORD CMciDevice::SetOffset(DWORD dwOffset)
{
    if (const DWORD error = SequencerOnly())
        return error;
    // Any value is accepted and, like the slave setting, only stored.
    m_dwOffset = dwOffset;
    return 0;
}

DWORD CMciDevice::Play(BOOL bNotify)
{
    if (!m_pDevice)
        return Result(MCIERR_INVALID_DEVICE_ID);
    // The device gets the window to notify, or null when no notice is wanted; nothing is posted
    // here.
    return Result(m_pDevice->Play(FALSE, bNotify ? m_hNotify : nullptr));
}

DWORD CMciDevice::PlayFromTo(DWORD dwFrom, DWORD dwTo, BOOL bNotify)
{
    if (!m_pDevice)
        return Result(MCIERR_INVALID_DEVICE_ID);
    // Checked before the position moves. With a length of 5000, 1000 to 5000 passes, while 1000 to
    // 5001 and 3000 to 2000 are refused. The start needs no check of its own, as it cannot exceed
    // the end.
    if (dwTo < dwFrom || dwTo > DWORD(m_pDevice->GetLength()))
        return Result(MCIERR_OUTOFRANGE);
    // The seek must not notify, or the window would get a success message before playing had
    // begun. Its error has already been reported by SeekTo.
    const DWORD error = SeekTo(dwFrom, FALSE);
    if (error)
        return error;
    return Result(m_pDevice->Play(FALSE, bNotify ? m_hNotify : nullptr, LONG(dwTo)));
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
    // The position is not checked against the length here; the device's own result decides. A
    // failed seek posts no notification.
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
    // Tested here so that a missing device is reported once, not first by the length and then by
    // the seek.
    return m_pDevice ? SeekTo(DWORD(m_pDevice->GetLength()), bNotify) : Result(MCIERR_INVALID_DEVICE_ID);
}

DWORD CMciDevice::SetTimeFormat(UINT nFormat)
{
    // There is nothing to store: the call only confirms milliseconds or refuses.
    if (!m_pDevice)
        return Result(MCIERR_INVALID_DEVICE_ID);
    // Positions are kept in milliseconds.
    return nFormat == MCI_FORMAT_MILLISECONDS ? 0 : Result(MCIERR_UNSUPPORTED_FUNCTION);
}

CMciSequencer::~CMciSequencer()
{
    // Done in this destructor because a base destructor's virtual calls do not reach this class,
    // and the program-wide id would stay behind.
    if (m_pDevice)
        Close();
}

DWORD CMciSequencer::Open(const CString& strFile, BOOL)
{
    const DWORD error = OpenType(strFile, platform::MediaDevice::Type::Sequencer);
    // Set only on success; a failed open leaves the current id as it was.
    if (!error)
        g_nSequencerId = GetDeviceId();
    return error;
}

DWORD CMciSequencer::OpenAnyKind(const CString& strFile)
{
    // The device may turn out not to be a sequencer, in which case tempo, port and the other
    // sequencer settings are refused although its id is the program's sequencer id.
    const DWORD error = OpenType(strFile, platform::MediaDevice::Type::Auto);
    if (!error)
        g_nSequencerId = GetDeviceId();
    return error;
}

DWORD CMciSequencer::Close()
{
    // Unlike the base class, closing with nothing open is no error here.
    if (!m_pDevice)
        return 0;
    // Compared before the base Close, after which GetDeviceId returns 0. Only its own id is
    // cleared: if sequencer 1 is open and then 2 opens, closing 1 leaves 2 in place.
    if (g_nSequencerId == GetDeviceId())
        g_nSequencerId = 0;
    return CMciDevice::Close();
}

UINT CMciSequencer::GetSequencerId()
{
    return g_nSequencerId;
}
