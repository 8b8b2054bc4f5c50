// CWave: plays a WAV file through the program's one wave-out device with two
// 32 KB buffers of its own, refilled as each has played. The file is read
// through the program's file access, so a sound kept in the course plays
// straight out of the course store. A hidden window: the device tells it as
// each buffer has played (MM_WOM_DONE); the owner gets message 953 when the
// playback stops.
#pragma once

#include "platform/media/WaveOut.h"
#include "platform/ui/Wnd.h"
#include "store/AppFile.h"

#include <memory>
#include <vector>

class CPmtStore;

// The media-stopped notification the players post to their owner.
constexpr UINT WM_MEDIA_STOPPED = 953;

// The program's one wave-out device, shared by the wave players.
HWAVEOUT& SharedWaveOutDevice();

// What both wave players share: the device, the two buffers fed as each
// has played, pause, volume, position and the media-stopped notification.
// A player supplies where its samples come from.
class CWaveOutPlayer : public CWnd {
public:
    ~CWaveOutPlayer() override;

    // 0; -1 device not opened, -2 headers not prepared, -3 source not
    // reopened, -4 nothing queued.
    int Play();
    void Stop();
    // Toggles pause; -1 without a device.
    int Pause();
    DWORD GetVolume() const { return m_dwVolume; }
    void SetVolume(WORD wLeft, WORD wRight, BOOL bApply);
    // Bytes played since the device opened; 0 without a device.
    DWORD GetPosition();
    const WAVEFORMATEX* GetFormat() const;
    BOOL HasFormat() const { return m_bHasFormat; }
    BOOL IsPaused() const { return m_bPaused; }
    // Buffer bytes per refill, after the device opened.
    UINT GetBufferLength() const { return m_nBufferLength; }

    static BOOL IsDeviceOpen();

protected:
    CWaveOutPlayer();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The player's name in the device's messages.
    virtual const char* PlayerName() const = 0;
    // Opens the samples for playing from their start; the message shown
    // when it cannot.
    virtual BOOL OpenSource() = 0;
    virtual const char* SourceError() const = 0;
    virtual void CloseSource() = 0;
    // Reads the next samples (at most nMax bytes, whole blocks); 0 at the end.
    virtual UINT ReadSource(char* pBuffer, UINT nMax) = 0;

    CWnd* m_pOwner = nullptr;
    std::vector<BYTE> m_Format; // WAVEFORMATEX and its extra bytes
    BOOL m_bHasFormat = FALSE;

private:
    int OpenDevice();
    void CloseDevice();
    int Feed();

    DWORD m_dwVolume = 0xFFFFFFFF;
    DWORD m_dwSavedVolume = 0xFFFFFFFF;
    DWORD m_dwPosition = 0;
    int m_nCurrent = 0;
    UINT m_nBufferLength = 4096;
    WAVEHDR m_Headers[2] = {};
    std::vector<char> m_Buffers[2];
    BOOL m_bPaused = FALSE;
    int m_nPlayState = 0;
};

class CWave : public CWaveOutPlayer {
public:
    CWave();
    ~CWave() override;

    // Keeps the parent as the owner; creates the window only while no other
    // player object exists.
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, void* pContext = nullptr) override;

    // 0, or after its message -1 to -6.
    int Open(const CString& strFileName);
    DWORD GetLength() const { return m_dwDataSize; }

    static int GetObjectCount();

    CPmtStore* m_pStore = nullptr;

protected:
    const char* PlayerName() const override { return "CWave"; }
    BOOL OpenSource() override;
    const char* SourceError() const override { return "Error opening temporary wave file for read."; }
    void CloseSource() override;
    UINT ReadSource(char* pBuffer, UINT nMax) override;

private:
    DWORD m_dwDataOffset = 0;
    DWORD m_dwBytesQueued = 0;
    DWORD m_dwDataSize = 0;
    BOOL m_bFileOpen = FALSE;
    CAppFile m_File;
    CString m_strFileName;
};
