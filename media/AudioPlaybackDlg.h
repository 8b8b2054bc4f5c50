// CAudioPlaybackDlg: the "Audio Playback" dialog: plays one wave file with
// Play, Pause and Stop, shows its format and its progress, and sets the
// volume of each channel. CAudioSettingsDlg ("Audio Settings") lists the
// wave-out devices and the formats each supports.
#pragma once

#include "foundation/ui/AppDialog.h"
#include "media/Wave.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/ui/SliderCtrl.h"

class CPmtStore;

class CAudioPlaybackDlg : public CAppDialog {
public:
    CAudioPlaybackDlg(CWnd* pParent, const CString& strFileName);

    BOOL OnInitDialog() override;
    // The format flag of a wave format (1 to 2048), 0 for none of the twelve.
    static DWORD FormatFlag(int nChannels, int nBits, DWORD dwRate);

    CString m_strFileName;
    CPmtStore* m_pStore = nullptr;
    CWave m_Wave;
    int m_bStopped = 1;

    // Runs the refresh of the timer (tests call it).
    void Refresh();

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnClose() override;
    void OnOK() override;

private:
    void SetButtons(BOOL bPlaying);
    int TrackbarPos(UINT nID) const;
    UINT_PTR m_nTimer = 0;
};

class CAudioSettingsDlg : public CAppDialog {
public:
    explicit CAudioSettingsDlg(CWnd* pParent);
    BOOL OnInitDialog() override;
    // Checks the radios of every rate, channel count and size among the
    // device's format flags.
    void ShowFormats(DWORD dwFormats);

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void ShowSelected();
};
