// CMciDevice: one media device driven by commands: open, close, play (with
// a notification to a window when it ends), stop, pause, resume, seek,
// status. Failing commands keep their error and, with show errors on, show
// the "MCI Error" box. CMciSequencer opens MIDI files on the sequencer and
// keeps the program's one sequencer id while it is open.
#pragma once

#include "platform/core/String.h"
#include "platform/media/MediaDevice.h"

#include <memory>

class CWnd;

constexpr UINT MCI_FORMAT_MILLISECONDS = 0;
constexpr DWORD MCI_STATUS_LENGTH = 1;
constexpr DWORD MCI_STATUS_POSITION = 2;
constexpr DWORD MCI_STATUS_MODE = 4;
constexpr DWORD MCI_STATUS_TIME_FORMAT = 6;
constexpr DWORD MCI_STATUS_READY = 7;

class CMciDevice {
public:
    CMciDevice() = default;
    virtual ~CMciDevice();

    // Opens the file on a device of the type (Auto: by its extension).
    virtual DWORD OpenByName(const CString& strFile, BOOL bShareable);
    virtual DWORD Close();
    virtual DWORD GetStatus(DWORD dwItem);
    virtual DWORD GetMode() { return GetStatus(MCI_STATUS_MODE); }

    DWORD Play(BOOL bNotify);
    DWORD PlayFromTo(DWORD dwFrom, DWORD dwTo, BOOL bNotify);
    DWORD Stop();
    DWORD Pause();
    DWORD Resume();
    DWORD SeekTo(DWORD dwPosition, BOOL bNotify);
    DWORD SeekToStart(BOOL bNotify);
    DWORD SeekToEnd(BOOL bNotify);
    DWORD SetTimeFormat(UINT nFormat);
    DWORD GetLength() { return GetStatus(MCI_STATUS_LENGTH); }
    DWORD GetPosition() { return GetStatus(MCI_STATUS_POSITION); }

    UINT GetDeviceId() const { return m_pDevice ? m_pDevice->GetId() : 0; }
    HWND GetNotifyWindow() const { return m_hNotify; }
    void SetNotifyWindow(HWND hWnd) { m_hNotify = hWnd; }
    void SetNotifyWindow(CWnd* pWnd);
    DWORD GetLastError() const { return m_dwLastError; }
    void SetShowErrors(BOOL bShow) { m_bShowErrors = bShow; }

    // "MCI Error" with the error's text, after a warning beep.
    static void ShowMciError(DWORD dwError);

protected:
    DWORD Result(DWORD dwError);
    DWORD OpenType(const CString& strFile, platform::MediaDevice::Type type);

    std::unique_ptr<platform::MediaDevice> m_pDevice;
    HWND m_hNotify = nullptr;
    DWORD m_dwLastError = 0;
    BOOL m_bShowErrors = FALSE;
};

class CMciSequencer : public CMciDevice {
public:
    ~CMciSequencer() override;
    // Opens a MIDI file; on success the program's sequencer id is its id.
    DWORD Open(const CString& strFile, BOOL bShareable);
    DWORD OpenByName(const CString& strFile, BOOL bShareable) override { return Open(strFile, bShareable); }
    DWORD Close() override;

    // The program's open sequencer, 0 when none.
    static UINT GetSequencerId();
    // Opens a sound of any kind (by its extension) as the program's
    // sequencer, so that it and a MIDI action exclude each other (the media
    // chooser's audition).
    DWORD OpenAnyKind(const CString& strFile);
};
