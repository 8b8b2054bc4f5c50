/*
 * Plays sound through one shared wave-out device, with the samples supplied by a derived class,
 * here CWave for WAV files. CWave::Open checks the file and notes its format and where its data
 * lies; Play then opens the device and the source and queues two buffers. From there the device
 * drives it: each MM_WOM_DONE message makes WindowProc feed the next buffer, until the source is
 * empty and the last buffer has played. Stop then resets and closes the device and posts
 * WM_MEDIA_STOPPED to the owner. The device handle is null whenever no player has it open, and
 * most methods test it first.
 */
#include "media/Wave.h"

#include "platform/core/Modal.h"
#include "platform/ui/WindowApi.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr UINT kBufferSize = 0x8000;
// The largest format the mapper takes: WAVEFORMATEX and the extra bytes of
// an ADPCM format with its coefficient table.
constexpr UINT kMaxFormatSize = 256;

// Counts CWave objects alone; CWDPlay does not take part.
int g_nObjects = 0;

void Refuse(const char* pszText)
{
    AfxMessageBox(pszText, MB_OK | MB_ICONSTOP);
}

// A file's problem with the file's name below it, as the open failure has it.
CString Named(const char* pszProblem, const CString& strFileName)
{
    CString text;
    text.Format("%s\n\n%s", pszProblem, strFileName.GetString());
    return text;
}

} // namespace

HWAVEOUT& SharedWaveOutDevice()
{
    // Handed out by reference, so that opening and closing change the one handle that all players
    // see.
    static HWAVEOUT device = nullptr;
    return device;
}

CWaveOutPlayer::CWaveOutPlayer()
{
    // Larger than the structure itself, so a format with extra bytes fits; the zero fill also
    // leaves cbSize at 0.
    m_Format.assign(kMaxFormatSize, 0);
    // Until a file is opened: 11025 Hz mono 8-bit PCM.
    auto* format = reinterpret_cast<WAVEFORMATEX*>(m_Format.data());
    format->wFormatTag = 1;
    format->nChannels = 1;
    format->nSamplesPerSec = 11025;
    format->nAvgBytesPerSec = 11025;
    format->nBlockAlign = 1;
    format->wBitsPerSample = 8;
    // The buffers keep this size for the player's life, so the pointers put into the headers stay
    // valid.
    for (auto& buffer : m_Buffers)
        buffer.assign(kBufferSize, 0);
}

// Does not stop the playback: by now the derived part, which Stop needs for CloseSource, is gone.
// Each derived class stops in its own destructor.
CWaveOutPlayer::~CWaveOutPlayer() = default;

CWave::CWave()
{
    ++g_nObjects;
    m_File.SetMode(APPFILE_SUBFILE_OR_DISK);
}

CWave::~CWave()
{
    Stop();
    if (GetSafeHwnd())
        DestroyWindow();
    g_nObjects = std::max(0, g_nObjects - 1);
}

int CWave::GetObjectCount()
{
    return g_nObjects;
}

BOOL CWaveOutPlayer::IsDeviceOpen()
{
    return SharedWaveOutDevice() != nullptr;
}

BOOL CWave::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                   UINT nID, void* pContext)
{
    m_pOwner = pParentWnd;
    // The count includes this object, so 1 means it is alone. The owner is kept even when the
    // window is refused.
    if (g_nObjects > 1)
        return FALSE;
    return CWnd::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext);
}

const WAVEFORMATEX* CWaveOutPlayer::GetFormat() const
{
    // Points into m_Format, so it is good only until another file or stream replaces the format.
    return reinterpret_cast<const WAVEFORMATEX*>(m_Format.data());
}

int CWave::Open(const CString& strFileName)
{
    m_strFileName = strFileName;
    CAppFile file;
    file.SetMode(APPFILE_SUBFILE_OR_DISK);
    if (!file.OpenFile(m_pStore, strFileName.GetString(), CFile::modeRead)) {
        CString text;
        text.Format("Open for read failed.\n\n%s", strFileName.GetString());
        Refuse(text);
        return -1;
    }
    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    if (file.RiffDescend(&riff, nullptr, MMIO_FINDRIFF) != 0) {
        Refuse(Named("WAVE format not found in file.", strFileName));
        return -2;
    }
    MMCKINFO chunk{};
    chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
    if (file.RiffDescend(&chunk, &riff, MMIO_FINDCHUNK) != 0) {
        Refuse(Named("Format chunk not found.", strFileName));
        return -3;
    }
    // Keeps the read below within the 256-byte buffer.
    if (chunk.cksize > kMaxFormatSize) {
        Refuse(Named("Format size in file doesn't match ACM's.", strFileName));
        return -4;
    }
    std::vector<BYTE> format(kMaxFormatSize, 0);
    // 16 bytes is the shortest format that reaches as far as wBitsPerSample.
    if (chunk.cksize < 16 || file.RiffRead(format.data(), LONG(chunk.cksize)) != LONG(chunk.cksize)) {
        Refuse(Named("Error reading format chunk.", strFileName));
        return -4;
    }
    // Leaves the format chunk, so the search for the data chunk goes on behind it.
    file.RiffAscend(&chunk, 0);
    MMCKINFO data{};
    data.ckid = mmioFOURCC('d', 'a', 't', 'a');
    if (file.RiffDescend(&data, &riff, MMIO_FINDCHUNK) != 0) {
        Refuse(Named("Data chunk not found.", strFileName));
        return -5;
    }
    if (data.cksize == 0) {
        Refuse(Named("The data chunk contains no data.", strFileName));
        return -6;
    }
    // A chunk that claims more than the file holds plays what is there.
    const DWORD available = file.GetLength() > data.dwDataOffset ? file.GetLength() - data.dwDataOffset : 0;
    file.Close();
    auto* wfx = reinterpret_cast<WAVEFORMATEX*>(format.data());
    // cbSize lies in bytes 16 and 17, so a shorter chunk has none. Otherwise it is held to what
    // the chunk really brought: 50 bytes allow at most 50 - 18 = 32 extra.
    if (chunk.cksize < 18)
        wfx->cbSize = 0;
    else
        wfx->cbSize = WORD(std::min<DWORD>(wfx->cbSize, chunk.cksize - 18));
    m_Format = std::move(format);
    m_bHasFormat = TRUE;
    m_dwDataOffset = data.dwDataOffset;
    // With data at offset 44 in a file of 1044 bytes, a chunk claiming 5000 bytes is cut to 1000.
    m_dwDataSize = std::min(data.cksize, available);
    return 0;
}

BOOL CWave::OpenSource()
{
    m_dwBytesQueued = 0;
    if (!m_bFileOpen) {
        m_File.SetMode(APPFILE_SUBFILE_OR_DISK);
        if (!m_File.OpenFile(m_pStore, m_strFileName.GetString(), CFile::modeRead))
            return FALSE;
        m_bFileOpen = TRUE;
    }
    // Goes back to the first sample even when the file was still open, so playing begins at the
    // start.
    m_File.Seek(LONG(m_dwDataOffset), CFile::begin);
    return TRUE;
}

void CWave::CloseSource()
{
    if (m_bFileOpen) {
        m_File.Close();
        m_bFileOpen = FALSE;
    }
}

UINT CWave::ReadSource(char* pBuffer, UINT nMax)
{
    if (m_dwBytesQueued >= m_dwDataSize)
        return 0;
    const UINT got = m_File.Read(pBuffer, std::min<UINT>(nMax, m_dwDataSize - m_dwBytesQueued));
    m_dwBytesQueued += got;
    return got;
}

int CWaveOutPlayer::OpenDevice()
{
    HWAVEOUT& device = SharedWaveOutDevice();
    // An open device is kept as it is, and only the source is opened or rewound.
    if (!device) {
        m_nCurrent = 0;
        const UINT result = waveOutOpen(&device, WAVE_MAPPER, GetFormat(), DWORD_PTR(GetSafeHwnd()), 0,
                                        CALLBACK_WINDOW | WAVE_ALLOWSYNC);
        if (result != 0) {
            device = nullptr;
            switch (result) {
            case 2: Refuse("Device ID is out of range."); break;
            case 4: Refuse("Device is busy."); break;
            case 6: Refuse("No device driver is present."); break;
            case 7: Refuse("Unable to allocate or lock memory."); break;
            case 32: Refuse("Attempted to open unsupported wav-audio format."); break;
            case 35: Refuse("Device is synchronous, waveOutOpen called without WAVE_ALLOWSYNC flag."); break;
            default: Refuse("waveOutOpen Failed."); break;
            }
            return -1;
        }
        // 0xFFFFFFFF marks a volume not yet set. The player then takes over the device's own and
        // saves it for Stop to restore.
        if (m_dwVolume == 0xFFFFFFFF) {
            DWORD volume = 0xFFFFFFFF;
            waveOutGetVolume(device, &volume);
            m_dwVolume = volume;
            if (m_dwSavedVolume == 0xFFFFFFFF)
                m_dwSavedVolume = volume;
        }
        const UINT align = std::max<UINT>(1, GetFormat()->nBlockAlign);
        // Refills have to hold whole blocks: with 6-byte blocks, 32768 becomes 32766. The minimum
        // of 1 above avoids a division by zero.
        m_nBufferLength = kBufferSize - kBufferSize % align;
        for (int i = 0; i < 2; ++i) {
            // Clears the flags too, so that CloseDevice, after a failure here, unprepares only the
            // headers that were prepared.
            std::memset(&m_Headers[i], 0, sizeof(WAVEHDR));
            m_Headers[i].dwBufferLength = m_nBufferLength;
            m_Headers[i].lpData = m_Buffers[i].data();
            if (waveOutPrepareHeader(device, &m_Headers[i], sizeof(WAVEHDR)) != 0) {
                CloseDevice();
                Refuse("Error preparing header for playing.");
                return -2;
            }
        }
    }
    if (!OpenSource()) {
        CloseDevice();
        Refuse(SourceError());
        return -3;
    }
    return 0;
}

void CWaveOutPlayer::CloseDevice()
{
    HWAVEOUT& device = SharedWaveOutDevice();
    if (device) {
        for (WAVEHDR& header : m_Headers) {
            if (!(header.dwFlags & WHDR_PREPARED))
                continue;
            const char* pszProblem = nullptr;
            switch (waveOutUnprepareHeader(device, &header, sizeof(WAVEHDR))) {
            case 0: break;
            case 5: pszProblem = "Invalid Handle"; break;
            case 6: pszProblem = "No device driver is present."; break;
            case 7: pszProblem = "Unable to allocate or lock memory."; break;
            case 33: pszProblem = "Data block is still in the queue."; break;
            default: pszProblem = "Unknown Error"; break;
            }
            if (pszProblem) {
                CString text;
                text.Format("%s: %s", PlayerName(), pszProblem);
                AfxMessageBox(text);
            }
        }
        HWAVEOUT closing = device;
        // Cleared before the close, so whatever runs meanwhile, such as messages handled behind a
        // message box, finds no device.
        device = nullptr;
        if (waveOutClose(closing) != 0)
            Refuse("Error closing wave play device.");
    }
    CloseSource();
}

int CWaveOutPlayer::Feed()
{
    HWAVEOUT device = SharedWaveOutDevice();
    if (!device)
        return 1;
    WAVEHDR& header = m_Headers[m_nCurrent];
    const UINT got = ReadSource(header.lpData, m_nBufferLength);
    if (got == 0) {
        // The end of the source only changes the state; the other buffer may still be playing, so
        // the device stays open.
        m_nPlayState = 0;
        return 1;
    }
    header.dwBufferLength = got;
    // Wipes the done mark of the last round while keeping the header prepared.
    header.dwFlags = WHDR_PREPARED;
    if (waveOutWrite(device, &header, sizeof(WAVEHDR)) != 0) {
        Stop();
        Refuse("Error Writing Wave Buffer");
        return 1;
    }
    // Buffers play in the order queued, so the one to fill next is the one that finishes first.
    m_nCurrent ^= 1;
    return 0;
}

int CWaveOutPlayer::Play()
{
    // A paused playback is ended and not resumed; Pause is what resumes it. The owner gets its
    // stop message here as well.
    if (m_bPaused)
        Stop();
    if (OpenDevice() < 0)
        return -1;
    waveOutSetVolume(SharedWaveOutDevice(), m_dwVolume);
    if (Feed() != 0) {
        CloseDevice();
        return -4;
    }
    // Has to be set before the second Feed: a sound that fits in one buffer makes that call put
    // the state back to 0, which lets WindowProc stop after the first buffer.
    m_nPlayState = 2;
    Feed();
    return 0;
}

void CWaveOutPlayer::Stop()
{
    HWAVEOUT device = SharedWaveOutDevice();
    if (!device)
        return;
    // Comes before the reset, which hands back the queued buffers; their MM_WOM_DONE messages must
    // not lead to another Feed.
    m_nPlayState = 0;
    if (waveOutReset(device) != 0)
        Refuse("Error on Reset.");
    waveOutSetVolume(device, m_dwSavedVolume);
    CloseDevice();
    m_bPaused = FALSE;
    // Posted and not sent, so the owner handles it after Stop has returned and may start another
    // playback from there.
    if (m_pOwner && m_pOwner->GetSafeHwnd())
        m_pOwner->PostMessage(WM_MEDIA_STOPPED, 0, 0);
}

int CWaveOutPlayer::Pause()
{
    HWAVEOUT device = SharedWaveOutDevice();
    if (!device)
        return -1;
    m_bPaused = !m_bPaused;
    return int(m_bPaused ? waveOutPause(device) : waveOutRestart(device));
}

void CWaveOutPlayer::SetVolume(WORD wLeft, WORD wRight, BOOL bApply)
{
    // Keeps a chosen volume from ever equalling the 0xFFFFFFFF mark. Left goes into the low word:
    // left 0x8000 and right 0xFFFF give 0xFFFE8000.
    if (wLeft == 0xFFFF)
        wLeft = 0xFFFE;
    if (wRight == 0xFFFF)
        wRight = 0xFFFE;
    m_dwVolume = (DWORD(wRight) << 16) | wLeft;
    if (bApply && SharedWaveOutDevice())
        waveOutSetVolume(SharedWaveOutDevice(), m_dwVolume);
}

DWORD CWaveOutPlayer::GetPosition()
{
    HWAVEOUT device = SharedWaveOutDevice();
    if (!device)
        return 0;
    MMTIME time{};
    time.wType = TIME_BYTES;
    // When the device can't tell, the last known position is returned.
    if (waveOutGetPosition(device, &time, sizeof time) == 0)
        m_dwPosition = time.u.cb;
    return m_dwPosition;
}

LRESULT CWaveOutPlayer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == MM_WOM_DONE) {
        // A buffer of another playback (or another player) is not ours.
        const auto* header = reinterpret_cast<const WAVEHDR*>(lParam);
        if (header != &m_Headers[0] && header != &m_Headers[1])
            return 0;
        if (!SharedWaveOutDevice())
            return 0;
        // With 80000 bytes in 8-bit mono, Play queues two buffers of 32768 and the first message
        // queues the last 14464. The second finds no more data and sets the state to 0; the third
        // finds neither header queued and stops.
        if (m_nPlayState != 0)
            Feed();
        else if (!(m_Headers[0].dwFlags & WHDR_INQUEUE) && !(m_Headers[1].dwFlags & WHDR_INQUEUE))
            Stop();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
