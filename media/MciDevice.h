// CMciDevice: one media device driven by commands: open, close, play (with
// a notification to a window when it ends), stop, pause, resume, seek,
// status. Failing commands keep their error and, with show errors on, show
// the "MCI Error" box, which names the device's file. CMciSequencer opens MIDI files on the sequencer and
// keeps the program's one sequencer id while it is open.
#pragma once

#include "platform/core/String.h"
#include "platform/media/MediaDevice.h"

#include <memory>

class CWnd;

constexpr UINT MCI_FORMAT_MILLISECONDS = 0;
constexpr DWORD MCI_STATUS_LENGTH = 1;
constexpr DWORD MCI_STATUS_POSITION = 2;
constexpr DWORD MCI_STATUS_NUMBER_OF_TRACKS = 3;
constexpr DWORD MCI_STATUS_MODE = 4;
constexpr DWORD MCI_STATUS_MEDIA_PRESENT = 5;
constexpr DWORD MCI_STATUS_TIME_FORMAT = 6;
constexpr DWORD MCI_STATUS_READY = 7;
constexpr DWORD MCI_STATUS_CURRENT_TRACK = 8;
constexpr DWORD MCI_SEQ_STATUS_TEMPO = 0x4002;
constexpr DWORD MCI_SEQ_STATUS_PORT = 0x4003;
constexpr DWORD MCI_SEQ_STATUS_SLAVE = 0x4007;
constexpr DWORD MCI_SEQ_STATUS_MASTER = 0x4008;
constexpr DWORD MCI_SEQ_STATUS_OFFSET = 0x4009;

// Device types, by id.
constexpr DWORD MCI_DEVTYPE_DIGITAL_VIDEO = 520;
constexpr DWORD MCI_DEVTYPE_WAVEFORM_AUDIO = 522;
constexpr DWORD MCI_DEVTYPE_SEQUENCER = 523;

// What a device can do (MCI_GETDEVCAPS items).
constexpr DWORD MCI_GETDEVCAPS_ITEM = 0x100;
constexpr DWORD MCI_GETDEVCAPS_CAN_RECORD = 1;
constexpr DWORD MCI_GETDEVCAPS_HAS_AUDIO = 2;
constexpr DWORD MCI_GETDEVCAPS_HAS_VIDEO = 3;
constexpr DWORD MCI_GETDEVCAPS_DEVICE_TYPE = 4;
constexpr DWORD MCI_GETDEVCAPS_USES_FILES = 5;
constexpr DWORD MCI_GETDEVCAPS_COMPOUND_DEVICE = 6;
constexpr DWORD MCI_GETDEVCAPS_CAN_EJECT = 7;
constexpr DWORD MCI_GETDEVCAPS_CAN_PLAY = 8;
constexpr DWORD MCI_GETDEVCAPS_CAN_SAVE = 9;

// MCI_INFO texts.
constexpr DWORD MCI_INFO_PRODUCT = 0x100;
constexpr DWORD MCI_INFO_FILE = 0x200;

// Flags every command takes.
constexpr DWORD MCI_NOTIFY_FLAG = 0x1;
constexpr DWORD MCI_WAIT_FLAG = 0x2;

// MCI_SET flags, and the sequencer's values.
constexpr DWORD MCI_SET_DOOR_OPEN = 0x100;
constexpr DWORD MCI_SET_DOOR_CLOSED = 0x200;
constexpr DWORD MCI_SET_TIME_FORMAT = 0x400;
constexpr DWORD MCI_SET_AUDIO = 0x800;
constexpr DWORD MCI_SET_VIDEO = 0x1000;
constexpr DWORD MCI_SET_ON = 0x2000;
constexpr DWORD MCI_SET_OFF = 0x4000;
constexpr DWORD MCI_SEQ_SET_TEMPO = 0x10000;
constexpr DWORD MCI_SEQ_SET_PORT = 0x20000;
constexpr DWORD MCI_SEQ_SET_SLAVE = 0x40000;
constexpr DWORD MCI_SEQ_SET_MASTER = 0x80000;
constexpr DWORD MCI_SEQ_SET_OFFSET = 0x1000000;
constexpr DWORD MCI_SEQ_FILE = 0x4002;
constexpr DWORD MCI_SEQ_MIDI = 0x4003;
constexpr DWORD MCI_SEQ_SMPTE = 0x4004;
constexpr DWORD MCI_SEQ_NONE = 65533;
constexpr DWORD MCI_SEQ_MAPPER = 65535;

class CMciDevice {
public:
    CMciDevice();
    virtual ~CMciDevice();

    // Opens a device by its type name ("sequencer", "waveaudio",
    // "digitalvideo", "avivideo", "mpegvideo"), without a file, or a file
    // on the device its extension names.
    virtual DWORD OpenByName(const CString& strName, BOOL bShareable);
    // Opens a device by its type id (MCI_DEVTYPE_...), without a file.
    virtual DWORD OpenById(DWORD dwTypeId, BOOL bShareable);
    virtual DWORD Close();
    virtual DWORD GetStatus(DWORD dwItem);
    virtual DWORD GetMode() { return GetStatus(MCI_STATUS_MODE); }
    // The text asked for (MCI_INFO_PRODUCT, MCI_INFO_FILE) into the buffer;
    // MCIERR_PARAM_OVERFLOW when it does not fit (the buffer holds what
    // does).
    virtual DWORD Info(DWORD dwFlags, LPSTR lpszBuffer, DWORD dwSize);

    // The status of a track (the media here have one: track 1).
    DWORD GetTrackStatus(DWORD dwTrack, DWORD dwItem);
    DWORD GetTrackPosition(DWORD dwTrack) { return GetTrackStatus(dwTrack, MCI_STATUS_POSITION); }
    DWORD GetTrackLength(DWORD dwTrack) { return GetTrackStatus(dwTrack, MCI_STATUS_LENGTH); }
    // What the device can do (MCI_GETDEVCAPS_...); the second form takes
    // the command's flags, with the item flag added when asked.
    DWORD GetDevCaps(DWORD dwItem) { return GetDevCaps(MCI_GETDEVCAPS_ITEM, dwItem, FALSE); }
    DWORD GetDevCaps(DWORD dwFlags, DWORD dwItem, BOOL bAddItemFlag);

    DWORD Play(BOOL bNotify);
    // Plays from one position to another and stops there.
    DWORD PlayFromTo(DWORD dwFrom, DWORD dwTo, BOOL bNotify);
    DWORD Stop();
    DWORD Pause();
    DWORD Resume();
    DWORD SeekTo(DWORD dwPosition, BOOL bNotify);
    DWORD SeekToStart(BOOL bNotify);
    DWORD SeekToEnd(BOOL bNotify);
    DWORD SetTimeFormat(UINT nFormat);
    // Writes the medium to the file (wave audio only).
    DWORD Save(const CString& strFile);
    // MCI_SET with these flags: the time format (milliseconds), sound on or
    // off (MCI_SET_AUDIO with MCI_SET_ON or MCI_SET_OFF).
    DWORD Set(DWORD dwFlags);
    // The sequencer's settings: the tempo in beats a minute, the output
    // port (MCI_SEQ_MAPPER or 0: the synthesizer; MCI_SEQ_NONE: silent),
    // the synchronisation it follows (MCI_SEQ_FILE, MCI_SEQ_NONE) and
    // gives (MCI_SEQ_NONE) and the SMPTE offset.
    DWORD SetTempo(DWORD dwTempo);
    DWORD SetPort(DWORD dwPort);
    DWORD SetSlave(DWORD dwSlave);
    DWORD SetMaster(DWORD dwMaster);
    DWORD SetOffset(DWORD dwOffset);

    DWORD GetLength() { return GetStatus(MCI_STATUS_LENGTH); }
    DWORD GetPosition() { return GetStatus(MCI_STATUS_POSITION); }
    DWORD GetNumberOfTracks() { return GetStatus(MCI_STATUS_NUMBER_OF_TRACKS); }
    DWORD GetTimeFormat() { return GetStatus(MCI_STATUS_TIME_FORMAT); }
    DWORD GetReady() { return GetStatus(MCI_STATUS_READY); }
    DWORD GetCurrentTrack() { return GetStatus(MCI_STATUS_CURRENT_TRACK); }
    DWORD GetTempo() { return GetStatus(MCI_SEQ_STATUS_TEMPO); }
    DWORD GetPort() { return GetStatus(MCI_SEQ_STATUS_PORT); }
    DWORD GetSlave() { return GetStatus(MCI_SEQ_STATUS_SLAVE); }
    DWORD GetMaster() { return GetStatus(MCI_SEQ_STATUS_MASTER); }
    DWORD GetOffset() { return GetStatus(MCI_SEQ_STATUS_OFFSET); }

    UINT GetDeviceId() const { return m_pDevice ? m_pDevice->GetId() : 0; }
    HWND GetNotifyWindow() const { return m_hNotify; }
    void SetNotifyWindow(HWND hWnd) { m_hNotify = hWnd; }
    void SetNotifyWindow(CWnd* pWnd);
    DWORD GetLastError() const { return m_dwLastError; }
    void SetShowErrors(BOOL bShow) { m_bShowErrors = bShow; }

    // "MCI Error" with the error's text, after a warning beep; with a file,
    // the file's path after the text.
    static void ShowMciError(DWORD dwError);
    static void ShowMciError(const CString& strFile, DWORD dwError);
    // The file last opened (or tried), empty without one.
    const CString& GetFileName() const { return m_strFile; }
    // Closes every device open through this class; a failure is shown.
    static DWORD CloseAll();

protected:
    DWORD Result(DWORD dwError);
    DWORD OpenType(const CString& strFile, platform::MediaDevice::Type type);
    // The sequencer's own commands refuse other devices.
    DWORD SequencerOnly();

    std::unique_ptr<platform::MediaDevice> m_pDevice;
    CString m_strFile;
    HWND m_hNotify = nullptr;
    DWORD m_dwLastError = 0;
    BOOL m_bShowErrors = FALSE;
    DWORD m_dwPort = MCI_SEQ_MAPPER;
    DWORD m_dwSlave = MCI_SEQ_FILE;
    DWORD m_dwMaster = MCI_SEQ_NONE;
    DWORD m_dwOffset = 0;
    BOOL m_bSoundOff = FALSE;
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
