/*
 * Plays one wave file through a CWave member and shows which formats the wave-out devices support.
 * Opening the playback dialog hands the store to the wave object, opens the file and fills the
 * controls from it. After that Play, Pause, Stop and a 250 ms timer all go through Refresh, which
 * copies the sliders to the device and the position to the progress bar. m_bStopped keeps the end
 * of a sound from being handled twice. The settings dialog is independent of the playback state
 * and reads the same twelve-bit format layout.
 */
#include "media/AudioPlaybackDlg.h"

#include "foundation/ui/AlertDlg.h"
#include "platform/media/Sound.h"
#include "platform/ui/Button.h"
#include "resources/resource.h"

namespace {

struct FormatEntry {
    const char* pszText;
    DWORD dwFlag;
};

// The rows stand in bit order, four to a rate, so each flag equals the one FormatFlag computes for
// the same format.
const FormatEntry kFormats[] = {
    {"11.025 kHz, Mono,   8-bit ", 1},    {"11.025 kHz, Stereo, 8-bit ", 2},    {"11.025 kHz, Mono,   16-bit", 4},
    {"11.025 kHz, Stereo, 16-bit", 8},    {"22.05  kHz, Mono,   8-bit ", 16},   {"22.05  kHz, Stereo, 8-bit ", 32},
    {"22.05  kHz, Mono,   16-bit", 64},   {"22.05  kHz, Stereo, 16-bit", 128},  {"44.1   kHz, Mono,   8-bit ", 256},
    {"44.1   kHz, Stereo, 8-bit ", 512},  {"44.1   kHz, Mono,   16-bit", 1024}, {"44.1   kHz, Stereo, 16-bit", 2048},
};

constexpr UINT kAudioWindowId = 5302;

} // namespace

CAudioPlaybackDlg::CAudioPlaybackDlg(CWnd* pParent, const CString& strFileName)
    : CAppDialog(IDD_AUDIO_PLAYBACK, pParent), m_strFileName(strFileName)
{
}

DWORD CAudioPlaybackDlg::FormatFlag(int nChannels, int nBits, DWORD dwRate)
{
    // Only exact rates count: 48000, for example, gives -1 and so the flag 0.
    int nRate = dwRate == 11025 ? 0 : dwRate == 22050 ? 1 : dwRate == 44100 ? 2 : -1;
    if (nRate < 0 || (nChannels != 1 && nChannels != 2) || (nBits != 8 && nBits != 16))
        return 0;
    // Two low bits hold the channels and sample size, the bits above them the rate. 22050 Hz,
    // 16-bit, stereo gives 1 * 4 + 2 + 1 = 7, so the flag is 128.
    return DWORD(1) << (nRate * 4 + (nBits == 16 ? 2 : 0) + (nChannels == 2 ? 1 : 0));
}

BOOL CAudioPlaybackDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    SetButtons(FALSE);
    GetDlgItem(IDC_AUDIO_PLAY)->EnableWindow(TRUE);
    // The caller must set m_pStore before the dialog starts, because the wave object gets it here,
    // ahead of Open.
    m_Wave.m_pStore = m_pStore;
    const BOOL bCreated = m_Wave.Create("STATIC", "AUDIO", WS_CHILD, CRect(10, 10, 10, 10), this, kAudioWindowId);
    // IsDeviceOpen is static, so it can report a sound that this dialog did not start; the dialog
    // then gives its message and cancels itself.
    if (CWave::IsDeviceOpen() || !bCreated) {
        CAlertDlg alert(this);
        alert.DoModal();
        EndDialog(IDCANCEL);
        return TRUE;
    }
    if (m_Wave.Open(m_strFileName) != 0) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    auto* pList = static_cast<CComboBox*>(GetDlgItem(IDC_AUDIO_FORMATS));
    if (m_Wave.HasFormat() && pList) {
        const WAVEFORMATEX* format = m_Wave.GetFormat();
        const DWORD flag = FormatFlag(format->nChannels, format->wBitsPerSample, format->nSamplesPerSec);
        // All twelve formats are listed and only the file's own is selected. A flag of 0 matches
        // no row, which leaves the list without a selection.
        for (const FormatEntry& entry : kFormats) {
            const int n = pList->AddString(entry.pszText);
            pList->SetItemData(n, entry.dwFlag);
            if (entry.dwFlag == flag)
                pList->SetCurSel(n);
        }
    }
    if (pList)
        pList->EnableWindow(FALSE);
    // The low word is the left channel and the high word the right.
    const DWORD volume = m_Wave.GetVolume();
    const DWORD left = volume & 0xFFFF;
    const DWORD right = volume >> 16;
    for (auto [id, value] : {std::pair<UINT, DWORD>{IDC_AUDIO_VOLUME_LEFT, left}, {IDC_AUDIO_VOLUME_RIGHT, right}}) {
        if (auto* pBar = static_cast<CSliderCtrl*>(GetDlgItem(id))) {
            pBar->SetRange(0, 100);
            // The sliders run backwards: position 0 is full volume and 100 is silence. A value of
            // 65535 gives 0, and 32768 gives 50.
            pBar->SetPos(int(100 - value * 100 / 65535));
        }
    }
    if (auto* pProgress = static_cast<CProgressCtrl*>(GetDlgItem(IDC_AUDIO_PROGRESS)))
        pProgress->SetRange(0, 100);
    // The handle is kept for OnClose and OnOK, which test it for 0 before killing the timer.
    m_nTimer = SetTimer(1, 250, nullptr);
    return TRUE;
}

int CAudioPlaybackDlg::TrackbarPos(UINT nID) const
{
    const auto* pBar = static_cast<const CSliderCtrl*>(const_cast<CAudioPlaybackDlg*>(this)->GetDlgItem(nID));
    return pBar ? pBar->GetPos() : 0;
}

void CAudioPlaybackDlg::SetButtons(BOOL bPlaying)
{
    if (CWnd* p = GetDlgItem(IDC_AUDIO_PLAY))
        p->EnableWindow(!bPlaying);
    if (CWnd* p = GetDlgItem(IDC_AUDIO_STOP))
        p->EnableWindow(bPlaying);
    if (CWnd* p = GetDlgItem(IDC_AUDIO_PAUSE))
        p->EnableWindow(bPlaying);
}

void CAudioPlaybackDlg::Refresh()
{
    int percent = 0;
    if (CWave::IsDeviceOpen()) {
        const DWORD length = m_Wave.GetLength();
        // The 64-bit product keeps long sounds from overflowing, as a position above 42949672
        // times 100 no longer fits in 32 bits. A length of 0 shows as 0 percent.
        percent = length ? int(uint64_t(m_Wave.GetPosition()) * 100 / length) : 0;
        // Undoes the inversion of OnInitDialog: position 25 gives 75 * 65535 / 100 = 49151. Slider
        // moves have no handler of their own here, so they reach the device at the next refresh.
        m_Wave.SetVolume(WORD((100 - TrackbarPos(IDC_AUDIO_VOLUME_LEFT)) * 65535 / 100),
                         WORD((100 - TrackbarPos(IDC_AUDIO_VOLUME_RIGHT)) * 65535 / 100), TRUE);
    } else if (!m_bStopped) {
        // The sound ended by itself.
        m_bStopped = 1;
        SetButtons(FALSE);
    }
    if (auto* pProgress = static_cast<CProgressCtrl*>(GetDlgItem(IDC_AUDIO_PROGRESS)))
        pProgress->SetPos(percent);
}

BOOL CAudioPlaybackDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case IDC_AUDIO_PLAY:
        m_Wave.Stop();
        m_Wave.SetVolume(WORD((100 - TrackbarPos(IDC_AUDIO_VOLUME_LEFT)) * 65535 / 100),
                         WORD((100 - TrackbarPos(IDC_AUDIO_VOLUME_RIGHT)) * 65535 / 100), FALSE);
        // Cleared before Refresh runs: if the device is not open after Play, Refresh then takes
        // its ended branch and gives the Play button back.
        m_bStopped = 0;
        SetButtons(TRUE);
        m_Wave.Play();
        Refresh();
        return TRUE;
    case IDC_AUDIO_PAUSE:
        m_Wave.Pause();
        Refresh();
        return TRUE;
    case IDC_AUDIO_STOP:
        m_Wave.Stop();
        Refresh();
        m_bStopped = 1;
        SetButtons(FALSE);
        return TRUE;
    case IDC_AUDIO_REWIND:
    case IDC_AUDIO_FORWARD:
        Refresh();
        return TRUE;
    case IDC_AUDIO_CAPS: {
        CAudioSettingsDlg settings(this);
        settings.DoModal();
        return TRUE;
    }
    default:
        return CAppDialog::OnCommand(wParam, lParam);
    }
}

void CAudioPlaybackDlg::OnTimer(UINT_PTR nIDEvent)
{
    Refresh();
    CAppDialog::OnTimer(nIDEvent);
}

void CAudioPlaybackDlg::OnClose()
{
    if (m_nTimer)
        KillTimer(m_nTimer);
    m_nTimer = 0;
    m_Wave.Stop();
    CAppDialog::OnClose();
}

void CAudioPlaybackDlg::OnOK()
{
    if (m_nTimer)
        KillTimer(m_nTimer);
    m_nTimer = 0;
    m_Wave.Stop();
    CAppDialog::OnOK();
}

CAudioSettingsDlg::CAudioSettingsDlg(CWnd* pParent) : CAppDialog(IDD_AUDIO_SETTINGS, pParent) {}

BOOL CAudioSettingsDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    auto* pList = static_cast<CComboBox*>(GetDlgItem(IDC_AUDIO_DEVICES));
    if (!pList)
        return TRUE;
    const UINT count = waveOutGetNumDevs();
    if (count == 0) {
        // The item data of -1 marks a row without a device, which ShowSelected skips.
        pList->SetItemData(pList->AddString("No Devices"), DWORD_PTR(-1));
    } else {
        for (UINT i = 0; i < count; ++i) {
            WAVEOUTCAPS caps{};
            waveOutGetDevCaps(i, &caps, sizeof caps);
            const int n = pList->AddString(caps.szPname);
            pList->SetItemData(n, DWORD_PTR(n));
        }
    }
    pList->SetCurSel(0);
    // SetCurSel sends no CBN_SELCHANGE, so the first device's formats must be shown by a direct
    // call.
    ShowSelected();
    return TRUE;
}

void CAudioSettingsDlg::ShowSelected()
{
    auto* pList = static_cast<CComboBox*>(GetDlgItem(IDC_AUDIO_DEVICES));
    if (!pList || pList->GetCurSel() < 0)
        return;
    const auto data = LONG_PTR(pList->GetItemData(pList->GetCurSel()));
    // The second test catches a -1 that was widened from 32 bits without its sign.
    if (data < 0 || data == LONG_PTR(DWORD(-1)))
        return;
    WAVEOUTCAPS caps{};
    if (waveOutGetDevCaps(UINT_PTR(data), &caps, sizeof caps) == MMSYSERR_NOERROR)
        ShowFormats(caps.dwFormats);
}

void CAudioSettingsDlg::ShowFormats(DWORD dwFormats)
{
    // Cleared first because the loop below only adds checks; those of the previous device would
    // otherwise stay.
    for (UINT id : {IDC_AUDIO_44KHZ, IDC_AUDIO_22KHZ, IDC_AUDIO_11KHZ, IDC_AUDIO_STEREO, IDC_AUDIO_MONO, IDC_AUDIO_8BIT,
                    IDC_AUDIO_16BIT})
        CheckDlgButton(int(id), BST_UNCHECKED);
    // Reads the layout of FormatFlag backwards: bit 7 is rate 1 (22 kHz), stereo and 16-bit. The
    // checks are a union over all set bits, so two checked boxes need not be supported together.
    for (int bit = 0; bit < 12; ++bit) {
        if (!(dwFormats & (DWORD(1) << bit)))
            continue;
        const int rate = bit / 4;
        CheckDlgButton(rate == 0 ? IDC_AUDIO_11KHZ : rate == 1 ? IDC_AUDIO_22KHZ : IDC_AUDIO_44KHZ, BST_CHECKED);
        CheckDlgButton((bit & 1) ? IDC_AUDIO_STEREO : IDC_AUDIO_MONO, BST_CHECKED);
        CheckDlgButton((bit & 2) ? IDC_AUDIO_16BIT : IDC_AUDIO_8BIT, BST_CHECKED);
    }
}

BOOL CAudioSettingsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_AUDIO_DEVICES && HIWORD(wParam) == CBN_SELCHANGE) {
        ShowSelected();
        return TRUE;
    }
    return CAppDialog::OnCommand(wParam, lParam);
}
